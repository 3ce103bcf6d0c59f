/*
 * Each watch polls every 10 ms. When it finds an accepted, visible, active modal box, it moves to
 * Acting, watches the box for a hide and queues its action. The watch finishes once the action has
 * returned and the box is hidden or deleted. All live watches share one list in creation order:
 * Armed and Holds read the other watches' state from it. At the deadline the watch fails and
 * closes every modal box still open.
 */
#include "tests/support/modal_box.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace test_support {
namespace {

// The watches alive, oldest first (GUI thread only).
std::vector<ModalBoxWatch*>& Watches() {
    // Watches are appended on construction and erased on destruction, so the vector's order is
    // creation order, which Armed relies on.
    static std::vector<ModalBoxWatch*> watches;
    return watches;
}

// Calls onHide whenever the watched object is hidden.
class HideFilter final : public QObject {
public:
    explicit HideFilter(std::function<void()> onHide) : onHide_(std::move(onHide)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            onHide_();
        }
        return false;
    }

private:
    std::function<void()> onHide_;
};

// done(Rejected) makes the dialog's exec loop return. Other widgets are just closed.
void CloseBox(QWidget& box) {
    if (auto* dialog = qobject_cast<QDialog*>(&box)) {
        dialog->done(QDialog::Rejected);
    } else {
        box.close();
    }
}

} // namespace

ModalBoxWatch::ModalBoxWatch(const char* kind, std::function<bool(QWidget&)> accepts,
                             std::function<void(QWidget&)> act, std::chrono::milliseconds deadline,
                             const char* file, int line)
    : kind_(kind), file_(file), line_(line), accepts_(std::move(accepts)), act_(std::move(act)),
      deadline_(deadline), end_(std::chrono::steady_clock::now() + deadline),
      timer_(std::make_unique<QTimer>()) {
    Watches().push_back(this);
    timer_->setInterval(10);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { Poll(); });
    timer_->start();
}

ModalBoxWatch::~ModalBoxWatch() {
    timer_->stop();
    // If the box is still up, it is reported and closed, so that the loop it runs returns before
    // the watch's pointers go.
    if (state_ == State::Waiting) {
        Fail(std::string("no modal ") + kind_ + " appeared");
    } else if (state_ == State::Acting && box_ && !hidden_ && box_->isVisible()) {
        Fail(std::string("the ") + kind_ + " was still open when its watch ended");
        CloseBox(*box_);
    }
    auto& watches = Watches();
    watches.erase(std::remove(watches.begin(), watches.end(), this), watches.end());
}

bool ModalBoxWatch::Finished() {
    // A box that was deleted (box_ is null) counts as closed, just like a hidden one.
    if (state_ == State::Acting && acted_ && (!box_ || hidden_)) {
        state_ = State::Finished;
        timer_->stop();
    }
    return state_ == State::Finished;
}

::testing::AssertionResult ModalBoxWatch::Done() {
    // The watch's own deadline ends the wait; the extra time only covers a
    // timer that could not fire.
    if (!Eventually([this] { return Finished(); }, deadline_ + std::chrono::seconds(5))) {
        return ::testing::AssertionFailure() << "the " << kind_ << " watch did not finish";
    }
    // Finished also becomes true after a deadline failure, so failed_ tells the two apart. acted_
    // stays false when no box was found in time.
    if (failed_ || !acted_) {
        return ::testing::AssertionFailure() << "the " << kind_ << " was not acted on in time";
    }
    return ::testing::AssertionSuccess();
}

void ModalBoxWatch::Poll() {
    if (Finished()) {
        return;
    }
    if (state_ == State::Waiting && Armed()) {
        if (QWidget* box = Candidate()) {
            box_ = box;
            state_ = State::Acting;
            // A box shown again later (a file dialog after a warning over
            // it) is a new box for the next watch.
            hideFilter_ = std::make_unique<HideFilter>([this] { hidden_ = true; });
            box->installEventFilter(hideFilter_.get());
            // From a queued call, so that this timer keeps watching the
            // deadline while the action runs a loop of its own.
            QMetaObject::invokeMethod(
                timer_.get(), [this] { RunAction(); }, Qt::QueuedConnection);
            return;
        }
    }
    if (std::chrono::steady_clock::now() < end_) {
        return;
    }
    const std::string ms = std::to_string(deadline_.count()) + " ms";
    if (state_ == State::Waiting) {
        Fail(std::string("no modal ") + kind_ + " appeared within " + ms +
             (shownInactive_ ? " (one was shown but never became the active window)" : ""));
    } else {
        Fail(std::string("the ") + kind_ + " was still open after " + ms);
    }
    state_ = State::Finished;
    timer_->stop();
    CloseOpenBoxes();
}

void ModalBoxWatch::RunAction() {
    // If the box was hidden before this queued call ran, the action is skipped and the watch
    // fails. acted_ is still set, so Finished can end the watch.
    if (state_ == State::Acting && box_ && !hidden_) {
        act_(*box_);
    } else if (!failed_ && state_ == State::Acting) {
        Fail(std::string("the ") + kind_ + " closed before it could be acted on");
    }
    acted_ = true;
}

QWidget* ModalBoxWatch::Candidate() {
    std::vector<QWidget*> candidates;
    // The active modal widget is tried first and then every modal top-level, so one box can be
    // checked twice. Both checks give the same verdict.
    if (QWidget* top = QApplication::activeModalWidget()) {
        candidates.push_back(top);
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isModal()) {
            candidates.push_back(w);
        }
    }
    for (QWidget* w : candidates) {
        if (!w->isVisible() || !accepts_(*w) || Holds(w)) {
            continue;
        }
        // An inactive box is only skipped for this poll. The flag adds a hint to the timeout
        // message.
        if (!w->isActiveWindow()) {
            shownInactive_ = true;
            continue;
        }
        return w;
    }
    return nullptr;
}

bool ModalBoxWatch::Armed() const {
    // With watches A then B both Waiting, B is not armed until A has found its box.
    for (const ModalBoxWatch* watch : Watches()) {
        if (watch == this) {
            return true;
        }
        if (watch->state_ == State::Waiting) {
            return false;
        }
    }
    return true;
}

bool ModalBoxWatch::Holds(const QWidget* box) const {
    for (const ModalBoxWatch* watch : Watches()) {
        // A box counts as held only while the other watch is Acting and has not seen it hidden, so
        // a box shown again can go to a later watch.
        if (watch != this && watch->state_ == State::Acting && !watch->hidden_ &&
            watch->box_ == box) {
            return true;
        }
    }
    return false;
}

void ModalBoxWatch::Fail(const std::string& what) {
    failed_ = true;
    ADD_FAILURE_AT(file_, line_) << what;
}

void ModalBoxWatch::CloseOpenBoxes() {
    // From the top down, so that every loop of a box returns.
    QWidget* previous = nullptr;
    while (QWidget* top = QApplication::activeModalWidget()) {
        if (top == previous) {
            break; // it refused to close
        }
        previous = top;
        CloseBox(*top);
    }
    // box_ may still be visible without being the active modal widget, which the loop above only
    // reaches.
    if (box_ && box_->isVisible()) {
        CloseBox(*box_);
    }
}

} // namespace test_support
