/*
 * Holds the title from SetApplicationTitle in a function-local static, created on first use.
 * ApplicationTitle returns it in preference to the Qt application name.
 */
#include "platform/app_title.h"

#include "platform/qt_text.h"

#include <QCoreApplication>
#include <optional>

namespace platform {
namespace {

std::optional<std::string>& Title() {
    static std::optional<std::string> title;
    return title;
}

} // namespace

void SetApplicationTitle(const std::string& title) {
    Title() = title;
}

std::string ApplicationTitle() {
    if (Title()) {
        return *Title();
    }
    if (QCoreApplication::instance() == nullptr) {
        return {};
    }
    return FromQString(QCoreApplication::applicationName());
}

} // namespace platform
