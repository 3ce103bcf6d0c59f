/*
 * Three fakes that each take over one platform service for their lifetime. The constructor
 * installs the object and keeps the service it replaced, and the destructor installs that one
 * again. Every request is recorded before it is answered, so Shown and Last also list boxes that
 * the hook answered.
 */
#include "tests/support/fake_dialogs.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace test_support {

FakeMessageBoxes::FakeMessageBoxes() : previous_(platform::SetMessageBoxService(this)) {}

FakeMessageBoxes::~FakeMessageBoxes() {
    platform::SetMessageBoxService(previous_);
}

const platform::MessageBoxRequest& FakeMessageBoxes::Last() const {
    if (shown_.empty()) {
        throw std::logic_error("no message box was shown");
    }
    return shown_.back();
}

// A hook answer wins and leaves the script untouched. When the hook returns nullopt, the next
// queued answer is used, and an empty queue gives the dismiss answer.
platform::MessageAnswer FakeMessageBoxes::Show(const platform::MessageBoxRequest& request) {
    shown_.push_back(request);
    if (hook_) {
        if (std::optional<platform::MessageAnswer> answer = hook_(request)) {
            return *answer;
        }
    }
    if (answers_.empty()) {
        return platform::DismissAnswer(request.buttons);
    }
    const platform::MessageAnswer answer = answers_.front();
    answers_.pop_front();
    // An answer that does not fit is still taken off the queue, so the boxes after it get the
    // answers queued after it.
    if (!platform::AnswerFits(request.buttons, answer)) {
        ADD_FAILURE() << "scripted answer " << static_cast<int>(answer)
                      << " has no button in the box \"" << request.text << "\"";
        return platform::DismissAnswer(request.buttons);
    }
    return answer;
}

FakeFileDialogs::FakeFileDialogs() : previous_(platform::SetFileDialogService(this)) {}

FakeFileDialogs::~FakeFileDialogs() {
    platform::SetFileDialogService(previous_);
}

const platform::FileDialogRequest& FakeFileDialogs::Last() const {
    if (shown_.empty()) {
        throw std::logic_error("no file dialog was shown");
    }
    return shown_.back();
}

std::optional<std::string> FakeFileDialogs::Run(const platform::FileDialogRequest& request) {
    shown_.push_back(request);
    if (answers_.empty()) {
        return std::nullopt;
    }
    // Cancel queues a nullopt, so that entry comes back exactly as a cancelled dialog would.
    std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

FakeShell::FakeShell() : previous_(platform::SetShellService(this)) {}

FakeShell::~FakeShell() {
    platform::SetShellService(previous_);
}

bool FakeShell::OpenDocument(const std::string& target) {
    opened_.push_back(target);
    return result_;
}

} // namespace test_support
