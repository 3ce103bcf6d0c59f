// Modal message boxes as a replaceable service. Production shows QMessageBox;
// tests install a scripted fake (tests/support/fake_dialogs.h) that records
// every box and answers it.
#pragma once

#include <string>

namespace platform {

enum class MessageIcon { None, Error, Warning, Question, Information };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    std::string text;    // plain text, never markup
    std::string caption; // shown as given; callers put in the application title
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows the box modally over the active window and returns the answer.
    virtual MessageAnswer Show(const MessageBoxRequest& request) = 0;
};

// Installs service (null restores the Qt boxes) and returns the one it
// replaced (null for the Qt boxes). GUI thread only.
MessageBoxService* SetMessageBoxService(MessageBoxService* service);

// Shows a box through the installed service.
MessageAnswer ShowMessageBox(const MessageBoxRequest& request);

// The answer a box gives when the user closes it without choosing a button:
// Cancel where there is one, No for Yes/No, Ok for a lone OK.
MessageAnswer DismissAnswer(MessageButtons buttons);

// Whether answer is one of the buttons' answers.
bool AnswerFits(MessageButtons buttons, MessageAnswer answer);

} // namespace platform
