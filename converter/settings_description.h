// The settings description: a fixed-format text of the block's settings in
// hexadecimal, written into the block at offset 54 (128 bytes). The box
// reports it back as its settings line. A set without a gear lever gets the
// main form (127 characters) and its comment at offset 182; a set with a
// gear lever gets the short "G1" form and no comment.
#pragma once

#include "converter/ini_file.h"
#include "converter/parameter_block_builder.h"
#include "paramset/parameter_block.h"

#include <string>

namespace converter {

// Writes the description, and in the main form the comment (Comment, with
// baseName as its default), into block.
void FormatSettingsDescription(ParameterBlock& block, const GearLever& gearLever, IniFile& ini,
                               const std::string& baseName);

} // namespace converter
