// The application's title: the caption of message boxes that name none.
#pragma once

#include <string>

namespace platform {

// Sets the title (TORVIK: its caption; ZOR: "ZOR"). GUI thread only.
void SetApplicationTitle(const std::string& title);

// The title set last; before any, the application's name (the program's
// file name), or the empty text when no application object exists.
std::string ApplicationTitle();

} // namespace platform
