// TORVIK's command line: one-letter options that change what the
// configuration files set, then arguments naming a bootloader file, a
// parameter-set file, a further configuration file or the port. The process
// arguments are read first, then the words of the environment variable
// "sfxcmd" that a self-extracting package sets, which win where both set the
// same thing.
//
// An option entry begins with "-" ("/" begins every absolute path here); its
// second character is the letter and the rest its value. Only -x takes its
// value from the next entry. An unknown or upper-case letter has no effect.
//
//   -a[n]  alternative section n (1 without a number); both configuration
//          files beside the program are read again
//   -b<n>  highest line speed, unless 0
//   -c<t>  caption                                    (*)
//   -e<n>  the only item name; a bootloader file argument keeps it   (*)
//   -f<n>  automatic confirmation bits
//   -i1<t> -i2<t> -i3<t>  instruction lines of page Start (all three are
//          replaced when any is given); -i4<t> the line of page Start2  (*)
//   -m0 -m1 -m2  parameter-set conversion mode
//   -q     protect the port;  -q<name>  the port      (*)
//   -t2    connect as soon as the window is shown
//   -u     choose a newly connected port at once
//   -x <name>  the port (the next entry is taken also under (*), unused)
//   -y<n>  bit 0 stay on top, bit 1 lock the foreground, bit 2 force the
//          window to the foreground                    (*)
//   -z     store no choices in the settings store      (*)
//
// (*) no effect while FIgnoreCmdLine is on (the configuration, an earlier -a
// or a configuration file argument may set it). While it is on, arguments
// are skipped altogether.
//
// An argument is tried, in this order, as a bootloader or archive file, a
// parameter-set file (IsConfigFile), a configuration file (ReadLoaderConfig),
// and is otherwise the port name. Only regular files are ever opened: a
// folder, a pipe or a device is never read. A port given as a device path
// (/dev/ttyUSB0, /dev/serial/by-id/...) stands for its bare name.
#pragma once

#include "loader/loader_settings.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Evaluates the process arguments (argv[0], the program, first; later empty
// entries are left out) and then the words of sfxcmd (its first word stands
// in the place of the program). programPath is the program's full path, from
// which -a finds the configuration files (LoaderConfigPath).
void CollectArguments(TLoaderSettings& settings, const std::vector<std::string>& argv,
                      std::string_view sfxcmd, const std::string& programPath);

// The same for the running process: sfxcmd from the environment (missing:
// empty).
void CollectProcessArguments(TLoaderSettings& settings, const std::vector<std::string>& argv,
                             const std::string& programPath);

// Evaluates one entry list from position 1 (position 0 is not looked at).
void ParseOptions(TLoaderSettings& settings, const std::vector<std::string>& entries,
                  const std::string& programPath);
