// Test helper: random parameter records within what a parameter-set file can
// express.
#pragma once

#include "paramset/parameter_block.h"

#include <random>
#include <string>

// Random records within what the file format can express: every function is
// either absent (all its fields zero) or valid, counts agree, a cycle size is
// given and the Pop speeds are in order.
inline paramset::ParameterBlock RandomExpressible(std::mt19937& rng) {
    // Draws from inclusive bounds using the shared generator, so one seed fixes the whole record.
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    auto word = [&] { return static_cast<std::uint16_t>(pick(0, 65535)); };
    // Gives zero one time in four and otherwise any 16-bit value, so zero times come up often
    // enough to reach the single-time form.
    auto time = [&] { return static_cast<std::uint16_t>(pick(0, 3) == 0 ? 0 : word()); };
    paramset::ParameterBlock b;
    paramset::InitParameterBlock(b);
    b.HardwareConfiguration = static_cast<std::uint8_t>(pick(0, 255));
    b.RestartMode = static_cast<std::uint8_t>(pick(0, 255));
    b.MaxBreakDuration = static_cast<std::uint8_t>(pick(0, 255));
    b.IgnitionCount = static_cast<std::uint8_t>(pick(1, 255));
    // CylinderCount is either IgnitionCount, 0 or 1.
    b.CylinderCount = pick(0, 1) ? b.IgnitionCount : static_cast<std::uint8_t>(pick(0, 1));
    b.IgnitionCycleSize = static_cast<std::uint16_t>(pick(1, 65535));
    b.MinEngineSpeed = word();
    b.GsfT0 = word();
    // 0 gives no lamp function and 1 GSF only. 2 gives RLF with the GSF speeds set equal to it. 3
    // gives both, with RlfOn above GsfOn.
    const int lamp = pick(0, 3);
    if (lamp == 1 || lamp == 3) {
        b.GsfOn = static_cast<std::uint16_t>(pick(1, 30000));
        b.GsfOff = static_cast<std::uint16_t>(pick(0, b.GsfOn));
        // Form 0 leaves every time unused, form 1 is the single-time form with T1 and T2 zero, and
        // form 2 gives three free times.
        const int form = pick(0, 2);
        b.GsfT1 = form == 0 ? paramset::kTimeUnused : form == 1 ? 0 : time();
        b.GsfT2 = form == 0 ? paramset::kTimeUnused : form == 1 ? 0 : time();
        b.GsfT3 = form == 0 ? paramset::kTimeUnused : time();
        // Two zero times in form 2 would read back as form 1, so T1 is raised to 1.
        if (form == 2 && b.GsfT1 == 0 && b.GsfT2 == 0)
            b.GsfT1 = 1;
    }
    if (lamp >= 2) {
        // GsfOn is still 0 unless lamp is 3, so RlfOn is at least 1 and always above GsfOn.
        b.RlfOn = static_cast<std::uint16_t>(pick(b.GsfOn + 1, 65535));
        b.RlfOff = static_cast<std::uint16_t>(pick(0, b.RlfOn));
        const bool none = pick(0, 1);
        b.RlfT1 = none ? paramset::kTimeUnused : time();
        b.RlfT2 = none ? paramset::kTimeUnused : time();
        // Both times unused would read back as the no-times form, so T1 becomes 0.
        if (!none && b.RlfT1 == paramset::kTimeUnused && b.RlfT2 == paramset::kTimeUnused)
            b.RlfT1 = 0;
    }
    if (lamp == 2) {
        b.GsfOn = b.RlfOn;
        b.GsfOff = b.RlfOff;
        if (pick(0, 1)) {
            // RBD begins below RlfOn and ends at or after its own begin.
            b.RbdBegin = static_cast<std::uint16_t>(pick(1, b.RlfOn - 1));
            b.RbdEnd = static_cast<std::uint16_t>(pick(b.RbdBegin, 65535));
        }
    }
    b.TcRpmMin = word(), b.TcRpmOn = word(), b.TcRpmOff = word();
    b.TcFlashCycle = word();
    b.TcCount = static_cast<std::uint8_t>(pick(0, 255));
    if (pick(0, 1)) {
        b.PopRpm0 = word();
        // PopRpm1 is never below PopRpm0, and both sets stay within -127 to 127.
        b.PopRpm1 = static_cast<std::uint16_t>(pick(b.PopRpm0, 65535));
        b.PopSet0 = static_cast<std::int8_t>(pick(-127, 127));
        b.PopSet1 = static_cast<std::int8_t>(pick(-127, 127));
    }
    std::string comment;
    // Comments of 0 to 80 characters, each drawn from '0' to 'z'.
    for (int i = pick(0, 80); i > 0; --i)
        comment += static_cast<char>(pick('0', 'z'));
    paramset::SetComment(b, comment);
    return b;
}
