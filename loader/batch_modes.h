// TORVIK's batch modes, which combine bootloader files without a window:
//   torvik [-opt...] -add|--add   in1 in2 ... out   an archive of every input's files
//   torvik [-opt...] -merge|--merge in1 in2 ... out  one file: firmware and merged data
// Among the leading arguments that begin with "-", the word after one or two
// dashes is compared case-sensitively and in full; "merge" wins over "add";
// other dash arguments (the wizard's options) are skipped. From the first
// argument without "-" on, every argument is a file: the inputs, then the
// output. The exit code is the whole report (see loader_exit_code.h).
#pragma once

#include <string>
#include <vector>

// Runs a batch mode when the arguments ask for one (args are the program's
// arguments without the program itself) and sets LoaderExitCode; leaves it
// untouched otherwise. Shows nothing and writes nothing but the output file.
void ProcessBatchModes(const std::vector<std::string>& args);
