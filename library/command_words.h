// The words of a command line held in one text, as TORVIK and ZOR read the
// environment variable "sfxcmd" that a self-extracting package sets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Cuts text into words at blanks and tabs. A word that begins with a double
// quote runs from after it to the next double quote (or the end of the
// text), and the next word may begin right after that closing quote; a
// double quote inside an unquoted word is an ordinary character. There are
// no escape characters, and empty words ("") are left out. The first word
// stands in the place of the program, as in a process's argument list.
std::vector<std::string> SplitCommandWords(std::string_view text);

// A longer "sfxcmd" is ignored as a whole (a cut one could name another file).
inline constexpr std::size_t kMaxSfxCmdLength = 32 * 1024;

// A longer entry of a command line (beyond the longest path the system
// opens) has no effect: as an option it does nothing, as the value of an
// option it is taken and not used, as an argument it is skipped.
inline constexpr std::size_t kMaxCommandEntryLength = 4095;
