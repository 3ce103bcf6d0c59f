// ZOR's parameter-set reader on the input as an in-memory text and as a
// file. A set that reads as usable writes out and reads back as the same
// record, but for what the writer leaves out on purpose: the speeds and
// times of a flash function or rev bar that is not valid (they read back as
// defaults, or as the other function's), and an off speed within 95.0 % of
// its on speed at one decimal (it reads back as exactly 95 %).
#include "fuzz/fuzz_file.h"
#include "paramset/parameter_set_reader.h"
#include "paramset/parameter_set_writer.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    paramset::ParameterSet set;
    paramset::InitParameterBlock(set.Block);
    const bool usable = paramset::ReadParameterText(set, text);

    paramset::ParameterSet fromFile;
    paramset::InitParameterBlock(fromFile.Block);
    (void)paramset::ReadParameterFile(fromFile, fuzz::PutFile(data, size));

    if (!usable)
        return 0;
    platform::TMemIniFile ini;
    if (!paramset::WriteParameterSet(set.Block, ini))
        std::abort();
    paramset::ParameterSet back;
    paramset::InitParameterBlock(back.Block);
    if (!paramset::ReadParameterStrings(back, ini.Lines()))
        std::abort();
    paramset::ParameterBlock& b = back.Block;
    const paramset::ParameterBlock& a = set.Block;
    if (!paramset::GsfValid(a)) {
        b.GsfOn = a.GsfOn;
        b.GsfOff = a.GsfOff;
        b.GsfT1 = a.GsfT1;
        b.GsfT2 = a.GsfT2;
        b.GsfT3 = a.GsfT3;
    }
    if (!paramset::RlfValid(a)) {
        b.RlfOn = a.RlfOn;
        b.RlfOff = a.RlfOff;
        b.RlfT1 = a.RlfT1;
        b.RlfT2 = a.RlfT2;
    }
    if (!paramset::RbdValid(a)) {
        b.RbdBegin = a.RbdBegin;
        b.RbdEnd = a.RbdEnd;
    }
    const auto near95 = [](std::uint16_t off, std::uint16_t on) {
        return on != 0 && static_cast<int>(off * 1000.0 / on + 0.5) == 950;
    };
    if (near95(a.GsfOff, a.GsfOn))
        b.GsfOff = a.GsfOff;
    if (near95(a.RlfOff, a.RlfOn))
        b.RlfOff = a.RlfOff;
    if (std::memcmp(&b, &a, sizeof a) != 0)
        std::abort();
    return 0;
}
