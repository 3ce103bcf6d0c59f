// The two error boxes of the window programs: modal, with the error icon and
// a single OK button, shown through platform's message-box service.
#pragma once

#include <string>

// Shows text; an empty caption shows the application's title instead.
void ShowError(const std::string& text, const std::string& caption);

// Shows the system's text for error (an errno value, taken by the caller
// right after the call that failed) with caption, usually a port name.
void ShowSystemError(int error, const std::string& caption);
