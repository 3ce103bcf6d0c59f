// Test helper: every field of a parameter record as one line of text, so
// that a mismatch shows which fields differ.
#pragma once

#include "paramset/parameter_block.h"

#include <sstream>
#include <string>

// Byte fields are widened with int{} so the stream prints numbers rather than characters;
// Signature, FormatVersion and TcFlashCycle print in hex.
inline std::string DescribeBlock(const paramset::ParameterBlock& b) {
    std::ostringstream out;
    out << std::hex << "Sig=" << b.Signature << " Ver=" << b.FormatVersion << std::dec
        << " Fixed=" << b.FixedWord << " Hw=" << int{b.HardwareConfiguration}
        << " Restart=" << int{b.RestartMode} << " Break=" << int{b.MaxBreakDuration}
        << " Cyl=" << int{b.CylinderCount} << " Ign=" << int{b.IgnitionCount}
        << " Cycle=" << b.IgnitionCycleSize << " Min=" << b.MinEngineSpeed << " Rbd=" << b.RbdBegin
        << "-" << b.RbdEnd << " Gsf=" << b.GsfOn << "/" << b.GsfOff << " GsfT=" << b.GsfT0 << ","
        << b.GsfT1 << "," << b.GsfT2 << "," << b.GsfT3 << " Rlf=" << b.RlfOn << "/" << b.RlfOff
        << " RlfT=" << b.RlfT1 << "," << b.RlfT2 << " Tc=" << b.TcRpmMin << "," << b.TcRpmOn << ","
        << b.TcRpmOff << std::hex << " TcFC=" << b.TcFlashCycle << std::dec
        << " TcCount=" << int{b.TcCount} << " Pop=" << b.PopRpm0 << ":" << int{b.PopSet0} << ","
        << b.PopRpm1 << ":" << int{b.PopSet1} << " End=" << int{b.EndMark} << " Comment=["
        << CommentText(b) << "]";
    // The description area is only checked for any nonzero byte and marked, not printed, so its
    // contents never appear in the text.
    bool descriptionEmpty = true;
    for (char c : b.SettingsDescription)
        descriptionEmpty = descriptionEmpty && c == 0;
    if (!descriptionEmpty)
        out << " Description!";
    return out.str();
}
