// Acting on a real modal box (a QMessageBox, a QFileDialog, any QDialog) that
// the code under test opens through the production services, with a
// deadline. Create the object before the code opens the box:
//
//   test_support::OnModalBox<QMessageBox> answer([](QMessageBox& box) {
//       box.button(QMessageBox::No)->click();
//   });
//   window.Close();                  // shows the box and runs its own loop
//   EXPECT_TRUE(answer.Done());
//
// The action runs once, on the first box of that type that is shown and
// active (its focus has settled, as for a user), from the box's own event
// loop. The deadline (kGuiDeadline unless given) runs from the object's
// creation. When no such box has appeared within it, or the box is
// still open at the deadline, the test fails and every modal box still open
// is closed (rejected), so that the code under test returns and the test
// ends instead of hanging. The same happens to a box left open when the
// object goes.
//
// Several objects alive at once act in the order they were made: one acts
// only once every earlier one has found its box, and never on a box an
// earlier one is still acting on (a box opened from within another box's
// action is taken by the next object).
#pragma once

#include "tests/support/eventually.h"

#include <QDialog>
#include <QPointer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

class QObject;
class QTimer;
class QWidget;

namespace test_support {

// The untyped watcher behind OnModalBox. GUI thread only.
class ModalBoxWatch {
public:
    // act gets a box for which accepts(box) holds; kind names such a box in
    // failure messages, which point at file and line.
    ModalBoxWatch(const char* kind, std::function<bool(QWidget&)> accepts,
                  std::function<void(QWidget&)> act, std::chrono::milliseconds deadline,
                  const char* file, int line);
    ~ModalBoxWatch();
    ModalBoxWatch(const ModalBoxWatch&) = delete;
    ModalBoxWatch& operator=(const ModalBoxWatch&) = delete;

    // The box has appeared, the action has run and the box has closed, or the
    // watch has failed.
    bool Finished();
    // Processes events until Finished (for a box opened without blocking the
    // test, from a queued call or a timer); a failure when the box was not
    // acted on and closed in time.
    ::testing::AssertionResult Done();
    // The box was found and the action ran.
    bool Acted() const { return acted_; }

private:
    enum class State { Waiting, Acting, Finished };

    void Poll();
    void RunAction();
    QWidget* Candidate();
    bool Armed() const;
    bool Holds(const QWidget* box) const;
    void Fail(const std::string& what);
    void CloseOpenBoxes();

    const char* kind_;
    const char* file_;
    int line_;
    std::function<bool(QWidget&)> accepts_;
    std::function<void(QWidget&)> act_;
    std::chrono::milliseconds deadline_;
    std::chrono::steady_clock::time_point end_;
    std::unique_ptr<QTimer> timer_;
    std::unique_ptr<QObject> hideFilter_;
    QPointer<QWidget> box_;
    bool hidden_ = false; // the box was hidden after it was found
    State state_ = State::Waiting;
    bool acted_ = false;         // the action has returned
    bool failed_ = false;        // this watch has reported a failure
    bool shownInactive_ = false; // a box of the kind was up but never active
};

// Runs act once on the next modal box of type Box (a QDialog or one of its
// kinds) within deadline; see above.
template <typename Box>
class OnModalBox {
public:
    explicit OnModalBox(std::function<void(Box&)> act,
                        std::chrono::milliseconds deadline = kGuiDeadline,
                        const char* file = __builtin_FILE(), int line = __builtin_LINE())
        : watch_(
              Box::staticMetaObject.className(),
              [](QWidget& w) { return qobject_cast<Box*>(&w) != nullptr; },
              [act = std::move(act)](QWidget& w) { act(*qobject_cast<Box*>(&w)); }, deadline, file,
              line) {}

    bool Finished() { return watch_.Finished(); }
    bool Acted() const { return watch_.Acted(); }
    ::testing::AssertionResult Done() { return watch_.Done(); }

private:
    ModalBoxWatch watch_;
};

} // namespace test_support
