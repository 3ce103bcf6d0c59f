/*
 * Both public calls funnel into one modal error box with an OK button.
 */
#include "library/error_box.h"

#include "platform/app_title.h"
#include "platform/message_box.h"
#include "platform/system_error.h"

namespace {

void ShowErrorBox(const std::string& text, const std::string& caption) {
    platform::ShowMessageBox(platform::MessageBoxRequest{
        text, caption, platform::MessageIcon::Error, platform::MessageButtons::Ok});
}

} // namespace

void ShowError(const std::string& text, const std::string& caption) {
    ShowErrorBox(text, caption.empty() ? platform::ApplicationTitle() : caption);
}

void ShowSystemError(int error, const std::string& caption) {
    // Unlike ShowError, an empty caption is passed on as it is, not replaced by the application's
    // title.
    ShowErrorBox(platform::SystemErrorText(error), caption);
}
