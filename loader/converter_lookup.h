// Which program converts parameter sets: the configured one, completed
// against the program's folders, or sennox found beside the program.
#pragma once

#include <string>
#include <vector>

// The converter for the configured cfgPrg ("\" read as "/"):
//   empty: "sennox" in a program folder, else the first "sennox.*" there in
//     sorted order; the empty text when there is none;
//   a bare name: that name in a program folder, or the empty text when no
//     folder holds it;
//   a path (holding "/"): unchanged, without a test.
// Only executable regular files count as found. The folders are searched
// in their order and end with "/".
std::string FindConverter(const std::string& cfgPrg,
                          const std::vector<std::string>& programFolders);
