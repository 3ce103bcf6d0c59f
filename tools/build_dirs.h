// The folders a test finds the project in: the source folder (examples,
// sources) and the folder of the built programs (sennox, torvik.bin, ...).
// Each is $ZOR_SOURCE_DIR or $ZOR_BIN_DIR when set (CTest sets them), else
// the folder of the build the test was compiled in, so that a test program
// also runs on its own.
//
//   const std::string set = tools::SourceDir() + "/examples/gear-lever.ini";
//   const std::string sennox = tools::BinDir() + "/sennox";
#pragma once

#include <string>

namespace tools {

std::string SourceDir();
std::string BinDir();

} // namespace tools
