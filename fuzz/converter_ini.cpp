// The converter's own INI reader and the parameter block it builds from a
// parameter-set file, with the settings description and the data file's
// title; and the look-up on the input as a terminated text.
#include "converter/ini_file.h"
#include "converter/parameter_block_builder.h"
#include "converter/settings_description.h"
#include "fuzz/fuzz_file.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    converter::IniFile ini;
    ini.Load(fuzz::PutFile(data, size).c_str());
    converter::ParameterBlock block = converter::PreparedBlock();
    converter::ParameterSetExtras extras;
    if (converter::BuildParameterBlock(ini, block, extras) == converter::BlockError::None)
        converter::FormatSettingsDescription(block, extras.gearLever, ini, "input");
    (void)converter::DataFileTitle(ini, "input");

    // The look-up itself, with a value buffer smaller than the text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    char value[16];
    (void)converter::GetProfileValue("Settings", "Id", "default", value, sizeof value,
                                     text.c_str());
    (void)converter::GetProfileValue("", "", "", value, 1, text.c_str());
    (void)converter::ParseLeadingNumber(text.c_str());
    return 0;
}
