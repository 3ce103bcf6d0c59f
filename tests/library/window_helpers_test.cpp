/*
 * Checks three window helpers. FindComboItem and FindComboItemText return the index of the first
 * combo box item that matches the given text (or -1), exactly or ignoring ASCII case. ShowError
 * and ShowSystemError are captured through FakeMessageBoxes, which records each request's text,
 * caption, icon and buttons. ForceForeground is checked for bringing a window that is active,
 * minimised or behind another window to the front.
 */
#include "library/combo_search.h"
#include "library/error_box.h"
#include "library/force_foreground.h"
#include "platform/app_title.h"
#include "tests/support/fake_dialogs.h"
#include "ui_combo_search_form.h"

#include <QTest>
#include <QWidget>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

using platform::MessageButtons;
using platform::MessageIcon;

// Generous: the machine is shared and the tests run under sanitizers.
constexpr int kWaitMs = 30000;

class ComboSearch : public ::testing::Test {
protected:
    // Builds the designer form onto the window, which gives the tests their PortComboBox and
    // FileNameComboBox.
    void SetUp() override { form.setupUi(&window); }

    QWidget window;
    Ui::ComboSearchForm form;
};

TEST_F(ComboSearch, ExactSearchCountsCaseAndTextSearchIgnoresIt) {
    // "COM1" appears twice, at 1 and 3, and the searches must return the first, 1.
    form.PortComboBox->addItems({"com1", "COM1", "ttyUSB0", "COM1"});
    struct Case {
        const char* text;
        int exact;
        int anyCase;
    };
    // For example, "Com1" matches no item exactly, yet ignoring case it finds "com1" at 0 before
    // "COM1" at 1. Prefixes such as "COM" and longer texts such as "COM10" match nothing.
    const Case cases[] = {
        {"COM1", 1, 0},    {"com1", 0, 0},  {"Com1", -1, 0},   {"TTYUSB0", -1, 2},
        {"ttyUSB0", 2, 2}, {"COM", -1, -1}, {"COM10", -1, -1}, {"", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindComboItem(*form.PortComboBox, c.text), c.exact) << c.text;
        EXPECT_EQ(FindComboItemText(*form.PortComboBox, c.text), c.anyCase) << c.text;
    }
}

TEST_F(ComboSearch, EmptyBoxFindsNothingAndTheEditTextDoesNotCount) {
    // Only list items count: the text typed into the edit field is not searched.
    form.FileNameComboBox->setEditText("Firmware");
    EXPECT_EQ(FindComboItem(*form.FileNameComboBox, "Firmware"), -1);
    EXPECT_EQ(FindComboItemText(*form.FileNameComboBox, ""), -1);
}

TEST_F(ComboSearch, ItemsAreComparedAsLatin1Bytes) {
    form.FileNameComboBox->addItems({QStringLiteral("\u00C4nderung"), QStringLiteral("Daten")});
    // The byte 0xC4 given as Latin-1 matches the item's U+00C4.
    EXPECT_EQ(FindComboItem(*form.FileNameComboBox, "\xC4nderung"), 0);
    // Case is ignored for ASCII letters only.
    EXPECT_EQ(FindComboItemText(*form.FileNameComboBox, "\xE4NDERUNG"), -1);
    // Only the ASCII letters change case, so this matches, while a lowercase 0xE4 first letter did
    // not.
    EXPECT_EQ(FindComboItemText(*form.FileNameComboBox, "\xC4NDERUNG"), 0);
    EXPECT_EQ(FindComboItemText(*form.FileNameComboBox, "daten"), 1);
}

TEST(ErrorBoxes, ShowErrorUsesTheApplicationTitleForAnEmptyCaption) {
    platform::SetApplicationTitle("Firmware Update");
    test_support::FakeMessageBoxes boxes;
    // The empty caption is replaced with the title set above, while a non-empty caption is used as
    // given.
    ShowError("Invalid input file", "");
    ShowError("Cannot open serial port", "ttyUSB0");
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, "Invalid input file");
    EXPECT_EQ(boxes.Shown()[0].caption, "Firmware Update");
    EXPECT_EQ(boxes.Shown()[1].caption, "ttyUSB0");
    for (const platform::MessageBoxRequest& box : boxes.Shown()) {
        EXPECT_EQ(box.icon, MessageIcon::Error);
        EXPECT_EQ(box.buttons, MessageButtons::Ok);
    }
}

TEST(ErrorBoxes, ShowSystemErrorShowsTheTextOfTheGivenErrorNumber) {
    platform::SetApplicationTitle("ZOR");
    test_support::FakeMessageBoxes boxes;
    errno = 0; // the number is passed, not taken from errno
    ShowSystemError(EBUSY, "ttyS0");
    ShowSystemError(EACCES, "");
    ASSERT_EQ(boxes.Count(), 2u);
    // The texts are the C library's strerror wording for each number.
    EXPECT_EQ(boxes.Shown()[0].text, "Device or resource busy");
    EXPECT_EQ(boxes.Shown()[0].caption, "ttyS0");
    EXPECT_EQ(boxes.Shown()[0].icon, MessageIcon::Error);
    EXPECT_EQ(boxes.Shown()[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(boxes.Shown()[1].text, "Permission denied");
}

TEST(ForceForeground, ActiveWindowAnswersTrueAtOnce) {
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kWaitMs));
    // For a window that is already active, it returns true and leaves the window active.
    EXPECT_TRUE(ForceForeground(window));
    EXPECT_TRUE(window.isActiveWindow());
}

TEST(ForceForeground, MinimisedWindowIsRestoredToItsFormerStateAndActivated) {
    struct Case {
        bool maximised;
    };
    // Run once for a plain window and once for a maximised one, so the test sees that restoring
    // brings back the state from before minimising.
    for (const Case c : {Case{false}, Case{true}}) {
        QWidget other;
        other.show();
        QWidget window;
        if (c.maximised) {
            window.showMaximized();
        } else {
            window.show();
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWaitMs));
        window.showMinimized();
        // Activating the other window makes sure ForceForeground has to take the focus back, not
        // just find it already in place.
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other, kWaitMs));
        ASSERT_TRUE(window.isMinimized());

        ForceForeground(window);
        EXPECT_FALSE(window.isMinimized()) << c.maximised;
        EXPECT_EQ(window.isMaximized(), c.maximised);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, kWaitMs)) << c.maximised;
    }
}

TEST(ForceForeground, WindowBehindAnotherComesToTheFront) {
    QWidget window;
    window.show();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, kWaitMs));
    ForceForeground(window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, kWaitMs));
    // The window that had been active loses that status once the forced window is in front.
    EXPECT_FALSE(other.isActiveWindow());
}

} // namespace
