// What a ZOR box says about itself in its report lines: its identity (the
// M line) and its firmware (the A line), and the texts the read dialog
// shows from them.
//
// Each letter is found at its first occurrence in the line (the tag letter
// at the start counts) and the hexadecimal number after it is read
// (library/number_scan.h); a missing letter leaves its field 0. The box writes
// its numbers in lower case, so a field letter never hides inside a number.
#pragma once

#include <cstdint>
#include <string>

// The M line: M, H, F, V, D, I, N, C, T. N is the serial number.
struct TBoxDeviceInfo {
    std::uint32_t M = 0;
    std::uint32_t H = 0;
    std::uint32_t F = 0;
    std::uint32_t D = 0;
    std::uint32_t I = 0;
    std::uint32_t N = 0;
    std::uint32_t C = 0;
    std::uint32_t T = 0;
    std::uint32_t V = 0;

    bool operator==(const TBoxDeviceInfo&) const = default;
};

// The A line: A and F (low 16 bits), the version V1.V2.V3 (three numbers
// after V, joined by '.'), B (shown as the version's fourth number) and D.
struct TBoxFirmwareInfo {
    std::uint16_t A = 0;
    std::uint16_t F = 0;
    std::uint32_t D = 0;
    std::uint32_t B = 0;
    std::uint32_t V3 = 0;
    std::uint32_t V2 = 0;
    std::uint32_t V1 = 0;

    bool operator==(const TBoxFirmwareInfo&) const = default;
};

// Fill the record from the text of the M or the A slot (NUL-terminated);
// the record is cleared first.
void ParseDeviceInfoMessage(TBoxDeviceInfo* info, const char* text);
void ParseFirmwareInfoMessage(TBoxFirmwareInfo* info, const char* text);

// The serial number as the dialog shows it: N in decimal.
std::string SerialNumberText(const TBoxDeviceInfo& info);
// The firmware as the dialog shows it: the name (the N slot's text after its
// tag) and " V" with V1.V2.V3.B in decimal.
std::string FirmwareText(const char* nameSlot, const TBoxFirmwareInfo& info);
