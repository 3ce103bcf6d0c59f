// Opening a document, a web address or a mail link with the desktop's
// program for it, as a replaceable service. Production asks
// QDesktopServices; tests install a fake (tests/support/fake_dialogs.h).
#pragma once

#include <string>

namespace platform {

class ShellService {
public:
    virtual ~ShellService() = default;
    // Opens target: an address with a scheme ("https://...", "mailto:...")
    // or a local file path. True when the desktop took the request.
    virtual bool OpenDocument(const std::string& target) = 0;
};

// Installs service (null restores the desktop's) and returns the one it
// replaced (null for the desktop's). GUI thread only.
ShellService* SetShellService(ShellService* service);

// Opens target through the installed service.
bool OpenDocument(const std::string& target);

// Whether target is an address with a scheme rather than a file path.
bool HasUrlScheme(const std::string& target);

} // namespace platform
