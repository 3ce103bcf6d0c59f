// The ZOR box's parameter record: kParameterBlockSize (256) bytes,
// little-endian, fields without gaps. ZOR edits it, SENNOX builds it and
// writes it into the data file that TORVIK programs into the box, so both
// must agree on this layout byte for byte (see the offset checks at the end).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace paramset {

// HardwareConfiguration bits.
inline constexpr std::uint8_t kPositionSensorEnabled = 0x01;
inline constexpr std::uint8_t kForceSensorEnabled = 0x02;
inline constexpr std::uint8_t kDeactivationEnabled = 0x04;
inline constexpr std::uint8_t kGsfDisabledOnForceSensor = 0x08;
inline constexpr std::uint8_t kGsfDisabledOnPositionSensor = 0x10;
inline constexpr std::uint8_t kGsfPortDisabled = 0x20;
inline constexpr std::uint8_t kStandardHardwareConfiguration = 0x07;

inline constexpr std::uint16_t kParameterSignature = 0xBA9F;
inline constexpr std::uint16_t kParameterFormatVersion = 1;
inline constexpr std::uint16_t kParameterFixedWord = 250;
inline constexpr std::size_t kParameterBlockSize = 256;
inline constexpr std::size_t kSettingsDescriptionSize = 128;
inline constexpr std::size_t kCommentSize = 73;

// A time that is not used.
inline constexpr std::uint16_t kTimeUnused = 0xFFFF;

struct ParameterBlock {
    std::uint16_t Signature;                            // 0x00
    std::uint16_t FormatVersion;                        // 0x02
    std::uint16_t FixedWord;                            // 0x04, always kParameterFixedWord
    std::uint8_t HardwareConfiguration;                 // 0x06
    std::uint8_t RestartMode;                           // 0x07, valid 0..4
    std::uint8_t MaxBreakDuration;                      // 0x08, valid 0..5
    std::uint8_t CylinderCount;                         // 0x09, valid 1..4
    std::uint16_t MinEngineSpeed;                       // 0x0A
    std::uint16_t TcRpmMin;                             // 0x0C
    std::uint16_t TcRpmOn;                              // 0x0E
    std::uint16_t TcRpmOff;                             // 0x10
    std::uint16_t TcFlashCycle;                         // 0x12, bits 15..13 TcCycle, 12..0 TcFlash
    std::uint8_t TcCount;                               // 0x14
    std::uint8_t IgnitionCount;                         // 0x15
    std::uint16_t IgnitionCycleSize;                    // 0x16
    std::uint16_t RbdBegin;                             // 0x18
    std::uint16_t RbdEnd;                               // 0x1A
    std::uint16_t GsfOn;                                // 0x1C
    std::uint16_t GsfOff;                               // 0x1E
    std::uint16_t GsfT0;                                // 0x20
    std::uint16_t GsfT1;                                // 0x22
    std::uint16_t GsfT2;                                // 0x24
    std::uint16_t GsfT3;                                // 0x26
    std::uint16_t RlfOn;                                // 0x28
    std::uint16_t RlfOff;                               // 0x2A
    std::uint16_t RlfT1;                                // 0x2C
    std::uint16_t RlfT2;                                // 0x2E
    std::uint16_t PopRpm0;                              // 0x30
    std::uint16_t PopRpm1;                              // 0x32
    std::int8_t PopSet0;                                // 0x34, steps of 0.2 percent
    std::int8_t PopSet1;                                // 0x35
    char SettingsDescription[kSettingsDescriptionSize]; // 0x36
    char Comment[kCommentSize];                         // 0xB6, no terminator when full
    std::uint8_t EndMark;                               // 0xFF, always 0

    std::uint16_t TcCycle() const { return static_cast<std::uint16_t>(TcFlashCycle >> 13); }
    std::uint16_t TcFlash() const { return static_cast<std::uint16_t>(TcFlashCycle & 0x1FFF); }
    void SetTcFlashCycle(unsigned cycle, unsigned flash) {
        TcFlashCycle = static_cast<std::uint16_t>(((cycle & 7u) << 13) | (flash & 0x1FFFu));
    }
};

static_assert(std::endian::native == std::endian::little,
              "the record is stored in the host's byte order");
static_assert(sizeof(ParameterBlock) == kParameterBlockSize);
static_assert(offsetof(ParameterBlock, HardwareConfiguration) == 6);
static_assert(offsetof(ParameterBlock, MinEngineSpeed) == 10);
static_assert(offsetof(ParameterBlock, TcFlashCycle) == 18);
static_assert(offsetof(ParameterBlock, TcCount) == 20);
static_assert(offsetof(ParameterBlock, IgnitionCycleSize) == 22);
static_assert(offsetof(ParameterBlock, GsfOn) == 28);
static_assert(offsetof(ParameterBlock, RlfOn) == 40);
static_assert(offsetof(ParameterBlock, PopRpm0) == 48);
static_assert(offsetof(ParameterBlock, PopSet0) == 52);
static_assert(offsetof(ParameterBlock, SettingsDescription) == 54);
static_assert(offsetof(ParameterBlock, Comment) == 182);
static_assert(offsetof(ParameterBlock, EndMark) == 255);

// ZOR's in-memory parameter set: the record and whether the last
// parameter-set file read into it had no Comment key. CommentMissing is never
// stored or sent.
struct ParameterSet {
    ParameterBlock Block;
    std::uint8_t CommentMissing = 0;
};

// Zeroes the record and stores the initial values. Leaves CommentMissing alone.
void InitParameterBlock(ParameterBlock& block);

// The comment up to its first zero byte; never reads past the record.
std::string CommentText(const ParameterBlock& block);

// Stores the first kCommentSize bytes of text (up to its first NUL) into
// Comment, zero-filling the rest; byte 255 is set to 0.
void SetComment(ParameterBlock& block, std::string_view text);

// Which flash-lamp functions the record carries (unsigned 16-bit comparisons).
bool GsfValid(const ParameterBlock& block);
bool RlfValid(const ParameterBlock& block);
bool RbdValid(const ParameterBlock& block);

// RestartMode <= 4, MaxBreakDuration <= 5 and 1 <= CylinderCount <= 4.
bool IsUsable(const ParameterBlock& block);

// The record's bytes as stored in a data file, and back.
void BlockToBytes(const ParameterBlock& block, std::uint8_t (&bytes)[kParameterBlockSize]);
void BlockFromBytes(ParameterBlock& block, const std::uint8_t (&bytes)[kParameterBlockSize]);

} // namespace paramset
