/*
 * Opens a target with the desktop's handler unless a ShellService has been installed through
 * SetShellService; HasUrlScheme decides whether the target is read as an address or as a local
 * path.
 */
#include "platform/shell.h"

#include "platform/qt_text.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {
namespace {

class DesktopShellService final : public ShellService {
public:
    bool OpenDocument(const std::string& target) override {
        // With a scheme the text is parsed as an address in tolerant mode; otherwise the path is
        // turned into a file address.
        const QUrl url = HasUrlScheme(target) ? QUrl(ToQString(target), QUrl::TolerantMode)
                                              : QUrl::fromLocalFile(PathToQString(target));
        return url.isValid() && QDesktopServices::openUrl(url);
    }
};

// Null means a DesktopShellService is made for each call.
ShellService* g_service = nullptr;

bool IsSchemeChar(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) {
        return letter;
    }
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

} // namespace

ShellService* SetShellService(ShellService* service) {
    ShellService* old = g_service;
    g_service = service;
    return old;
}

bool OpenDocument(const std::string& target) {
    if (g_service != nullptr) {
        return g_service->OpenDocument(target);
    }
    DesktopShellService desktop;
    return desktop.OpenDocument(target);
}

bool HasUrlScheme(const std::string& target) {
    // "mailto:x", "https://x"; a one-letter scheme would be a drive letter.
    const std::size_t colon = target.find(':');
    if (colon == std::string::npos || colon < 2) {
        return false;
    }
    for (std::size_t i = 0; i < colon; ++i) {
        if (!IsSchemeChar(target[i], i == 0)) {
            return false;
        }
    }
    return true;
}

} // namespace platform
