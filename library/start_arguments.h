// What a window program was started with, as its window gets it: the
// process's arguments as the bytes they are (the program's entry first,
// after the GUI toolkit has taken out its own options), and the program's
// full path, beside which its configuration files are looked for.
#pragma once

#include <string>
#include <vector>

struct TStartArguments {
    std::vector<std::string> argv;
    std::string programPath;
};
