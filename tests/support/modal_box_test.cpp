// Acting on real modal boxes with a deadline: the action reaches the box the
// code under test opened, boxes are taken in order, and a box that never
// comes or never closes fails the test within the deadline instead of
// hanging it.
#include "platform/message_box.h"
#include "tests/support/modal_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace std::chrono_literals;
using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

MessageAnswer AskYesNo(const char* text) {
    return platform::ShowMessageBox({text, "ZOR", MessageIcon::Question, MessageButtons::YesNo});
}

TEST(OnModalBox, ActsOnTheBoxOnceItIsActiveAndSeesItClose) {
    QString text;
    bool active = false;
    test_support::OnModalBox<QMessageBox> answer([&](QMessageBox& box) {
        text = box.text();
        active = box.isActiveWindow();
        QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
    });
    EXPECT_FALSE(answer.Finished());
    EXPECT_EQ(AskYesNo("Overwrite?"), MessageAnswer::Yes);
    EXPECT_TRUE(answer.Acted());
    EXPECT_TRUE(answer.Finished());
    EXPECT_TRUE(answer.Done());
    EXPECT_EQ(text, QStringLiteral("Overwrite?"));
    EXPECT_TRUE(active);
}

TEST(OnModalBox, WatchesTakeTheirBoxesInTheOrderTheyWereMade) {
    // A dialog whose action opens a second box over it: the second watch
    // answers that one while the first still holds the dialog.
    QDialog dialog;
    dialog.setModal(true);
    std::string order;
    MessageAnswer inner = MessageAnswer::Ok;
    test_support::OnModalBox<QDialog> outer([&](QDialog& d) {
        order += "dialog ";
        inner = AskYesNo("Inner?");
        d.accept();
    });
    test_support::OnModalBox<QMessageBox> first([&](QMessageBox& box) {
        order += "inner ";
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    test_support::OnModalBox<QMessageBox> second([&](QMessageBox& box) {
        order += "later ";
        box.button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(inner, MessageAnswer::No);
    EXPECT_EQ(AskYesNo("Later?"), MessageAnswer::Yes);
    EXPECT_EQ(order, "dialog inner later ");
    EXPECT_TRUE(outer.Done());
    EXPECT_TRUE(first.Done());
    EXPECT_TRUE(second.Done());
}

TEST(OnModalBox, TakesABoxOpenedWithoutBlockingTheTest) {
    MessageAnswer answer = MessageAnswer::Ok;
    QTimer::singleShot(0, [&] { answer = AskYesNo("Later?"); });
    test_support::OnModalBox<QMessageBox> watch(
        [](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
    EXPECT_TRUE(watch.Done());
    EXPECT_EQ(answer, MessageAnswer::No);
}

// The statements below may only use their own variables (gtest-spi.h).
TEST(OnModalBox, ABoxThatNeverClosesFailsAtTheDeadlineAndIsClosed) {
    EXPECT_NONFATAL_FAILURE(
        {
            test_support::OnModalBox<QMessageBox> watch([](QMessageBox&) {}, 300ms);
            // Returns once the watch has closed the box: without a choice.
            EXPECT_EQ(AskYesNo("Stuck?"), MessageAnswer::No);
            EXPECT_TRUE(watch.Acted());
        },
        "QMessageBox was still open after 300 ms");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(OnModalBox, ABoxThatNeverComesFailsAtTheDeadline) {
    EXPECT_NONFATAL_FAILURE(
        {
            test_support::OnModalBox<QMessageBox> watch([](QMessageBox&) {}, 200ms);
            EXPECT_FALSE(watch.Done());
        },
        "no modal QMessageBox appeared within 200 ms");
    EXPECT_NONFATAL_FAILURE({ test_support::OnModalBox<QMessageBox> watch([](QMessageBox&) {}); },
                            "no modal QMessageBox appeared");
}

TEST(OnModalBox, ABoxOfAnotherKindIsClosedWhenTheAwaitedOneDoesNotCome) {
    EXPECT_NONFATAL_FAILURE(
        {
            test_support::OnModalBox<QFileDialog> watch([](QFileDialog&) {}, 300ms);
            EXPECT_EQ(AskYesNo("Unexpected?"), MessageAnswer::No);
        },
        "no modal QFileDialog appeared within 300 ms");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
