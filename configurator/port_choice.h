// The test that the port of ZOR's hardware commands (the item chosen in the
// main window's port box, SelectedComboItem) must pass before a command goes on.
#pragma once

#include <string>

namespace zor {

// Opens the port for exclusive use and lets it go again at once. False,
// after a box with the system's text and the port as its title, when it
// does not open (missing, in use, not permitted).
bool TryPort(const std::string& port);

} // namespace zor
