// The port that ZOR's hardware commands use: the item chosen in the main
// window's port box, and the test it must pass before a command goes on.
#pragma once

#include <string>

class QComboBox;

namespace zor {

// The port box's item at its index; "" when none is chosen.
std::string ChosenPort(const QComboBox& portBox);

// Opens the port for exclusive use and lets it go again at once. False,
// after a box with the system's text and the port as its title, when it
// does not open (missing, in use, not permitted).
bool TryPort(const std::string& port);

} // namespace zor
