/*
 * Builds, reads and checks the 256-byte record. InitParameterBlock zeroes the record, then stores
 * the initial values. The comment helpers keep Comment within kCommentSize bytes, the validity
 * checks compare speeds, and the byte copies move the layout unchanged.
 */
#include "paramset/parameter_block.h"

#include <cstring>

namespace paramset {

void InitParameterBlock(ParameterBlock& block) {
    // Zeroing first clears every field the lines below leave out, including both text fields and
    // EndMark.
    std::memset(&block, 0, sizeof block);
    block.Signature = kParameterSignature;
    block.FormatVersion = kParameterFormatVersion;
    block.FixedWord = kParameterFixedWord;
    block.HardwareConfiguration = kStandardHardwareConfiguration;
    block.RestartMode = 2;
    block.CylinderCount = 1;
    block.IgnitionCount = 4;
    block.IgnitionCycleSize = 720;
    block.MinEngineSpeed = 1800;
    block.GsfT1 = 100;
    block.GsfT2 = 250;
    block.GsfT3 = 200;
    block.RlfT1 = 100;
    block.RlfT2 = 100;
    block.TcCount = 3;
    // Bits 15..13 give TcCycle 0x4050 >> 13 = 2, and the low bits give TcFlash 0x50 = 80.
    block.TcFlashCycle = 0x4050;
}

std::string CommentText(const ParameterBlock& block) {
    // The comment field and the end mark: the text ends at the first zero.
    const char* begin = block.Comment;
    const std::size_t limit = kCommentSize;
    std::size_t n = 0;
    // A full comment has no terminator, so the loop stops at kCommentSize and never reads EndMark.
    while (n < limit && begin[n] != '\0')
        ++n;
    return std::string(begin, n);
}

void SetComment(ParameterBlock& block, std::string_view text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    // For example, an 80-byte text keeps its first 73 bytes and fills Comment with no zero byte.
    if (text.size() > kCommentSize)
        text = text.substr(0, kCommentSize);
    std::memset(block.Comment, 0, kCommentSize);
    // An empty view may carry no storage at all (a null data pointer).
    if (!text.empty())
        std::memcpy(block.Comment, text.data(), text.size());
    block.EndMark = 0;
}

bool GsfValid(const ParameterBlock& b) {
    // With GsfOn 9000, GsfOff 8550 and RlfOn 9500 the GSF is valid; an RlfOn of 9000 makes it
    // invalid.
    return b.GsfOn != 0 && b.GsfOn >= b.GsfOff && (b.RlfOn == 0 || b.GsfOn < b.RlfOn);
}

bool RlfValid(const ParameterBlock& b) {
    return b.RlfOn != 0 && b.RlfOn >= b.RlfOff;
}

bool RbdValid(const ParameterBlock& b) {
    return b.RbdBegin != 0 && b.RbdBegin <= b.RbdEnd && (b.GsfOn == 0 || b.RbdBegin < b.GsfOn) &&
           (b.RlfOn == 0 || b.RbdBegin < b.RlfOn);
}

bool IsUsable(const ParameterBlock& b) {
    return b.RestartMode <= 4 && b.MaxBreakDuration <= 5 && b.CylinderCount >= 1 &&
           b.CylinderCount <= 4;
}

void BlockToBytes(const ParameterBlock& block, std::uint8_t (&bytes)[kParameterBlockSize]) {
    // The bytes are copied in host order, which the header requires to be little-endian.
    std::memcpy(bytes, &block, kParameterBlockSize);
}

void BlockFromBytes(ParameterBlock& block, const std::uint8_t (&bytes)[kParameterBlockSize]) {
    std::memcpy(&block, bytes, kParameterBlockSize);
}

} // namespace paramset
