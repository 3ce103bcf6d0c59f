// Scripted stand-ins for the message boxes, file dialogs and the shell of
// platform/. Each installs itself for its lifetime (and restores what it
// replaced), records every request and answers from its script.
#pragma once

#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/shell.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

class FakeMessageBoxes final : public platform::MessageBoxService {
public:
    FakeMessageBoxes();
    ~FakeMessageBoxes() override;
    FakeMessageBoxes(const FakeMessageBoxes&) = delete;
    FakeMessageBoxes& operator=(const FakeMessageBoxes&) = delete;

    // Queues the answer of the next box. A box with an empty queue gets the
    // answer of a box closed without a choice (platform::DismissAnswer). An
    // answer the box has no button for fails the test.
    void Answer(platform::MessageAnswer answer) { answers_.push_back(answer); }

    // Runs for every box before it is answered (to look at or change the
    // window while the box is up); a returned answer replaces the script.
    using Hook =
        std::function<std::optional<platform::MessageAnswer>(const platform::MessageBoxRequest&)>;
    void OnShow(Hook hook) { hook_ = std::move(hook); }

    const std::vector<platform::MessageBoxRequest>& Shown() const { return shown_; }
    std::size_t Count() const { return shown_.size(); }
    const platform::MessageBoxRequest& Last() const;
    std::size_t PendingAnswers() const { return answers_.size(); }

    platform::MessageAnswer Show(const platform::MessageBoxRequest& request) override;

private:
    std::deque<platform::MessageAnswer> answers_;
    std::vector<platform::MessageBoxRequest> shown_;
    Hook hook_;
    platform::MessageBoxService* previous_;
};

class FakeFileDialogs final : public platform::FileDialogService {
public:
    FakeFileDialogs();
    ~FakeFileDialogs() override;
    FakeFileDialogs(const FakeFileDialogs&) = delete;
    FakeFileDialogs& operator=(const FakeFileDialogs&) = delete;

    // Queues the path the next dialog returns; Cancel() queues a cancel. A
    // dialog with an empty queue is cancelled.
    void Choose(std::string path) { answers_.emplace_back(std::move(path)); }
    void Cancel() { answers_.emplace_back(std::nullopt); }

    const std::vector<platform::FileDialogRequest>& Shown() const { return shown_; }
    std::size_t Count() const { return shown_.size(); }
    const platform::FileDialogRequest& Last() const;

    std::optional<std::string> Run(const platform::FileDialogRequest& request) override;

private:
    std::deque<std::optional<std::string>> answers_;
    std::vector<platform::FileDialogRequest> shown_;
    platform::FileDialogService* previous_;
};

class FakeShell final : public platform::ShellService {
public:
    FakeShell();
    ~FakeShell() override;
    FakeShell(const FakeShell&) = delete;
    FakeShell& operator=(const FakeShell&) = delete;

    // What OpenDocument reports (true unless set).
    void SetResult(bool result) { result_ = result; }
    const std::vector<std::string>& Opened() const { return opened_; }

    bool OpenDocument(const std::string& target) override;

private:
    bool result_ = true;
    std::vector<std::string> opened_;
    platform::ShellService* previous_;
};

} // namespace test_support
