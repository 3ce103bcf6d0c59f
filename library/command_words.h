// The words of a command line held in one text, as TORVIK and ZOR read the
// environment variable "sfxcmd" that a self-extracting package sets.
#pragma once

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
