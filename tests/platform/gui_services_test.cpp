/*
 * Tests the platform layer's GUI services: Latin-1 and file-system text conversion, filter and URL
 * parsing, the test fakes that stand in for message boxes, file dialogs and the shell, and the
 * real Qt message box and file dialog. Each Qt test arms an OnModalBox handler before the call
 * that opens the dialog. The handler inspects the dialog and works it through Qt widgets and QTest
 * input, and Done() afterwards confirms that it ran. The helpers find file-dialog widgets by Qt's
 * internal object names and assert that they exist.
 */
#include "platform/app_title.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/qt_text.h"
#include "platform/shell.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/modal_box.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

// The buttons of a dialog's button box that play role.
QAbstractButton* ButtonWithRole(QWidget& dialog, QDialogButtonBox::ButtonRole role) {
    // Searches every button box in the dialog, nested ones included, since findChildren looks
    // recursively.
    for (auto* box : dialog.findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons()) {
            // Hidden buttons of the role are passed over, so the match is a button the user could
            // click; the first visible match wins.
            if (box->buttonRole(button) == role && button->isVisible()) {
                return button;
            }
        }
    }
    // No visible button has the role; callers assert on the null result.
    return nullptr;
}

// Types name into a file dialog's name field as a user would: the field has
// the focus once the dialog is active, and selectFile() leaves a focused
// field alone.
void TypeFileName(QFileDialog& dialog, const QString& name) {
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // ASSERT_NE ends only this helper, not the calling test, though the failure is still recorded.
    ASSERT_NE(field, nullptr);
    // Selecting all and deleting clears any preset name, so the typed keys replace it instead of
    // adding to it.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, name);
}

// Clicks the visible button of the given role with the mouse, as a user would.
void Press(QFileDialog& dialog, QDialogButtonBox::ButtonRole role) {
    QAbstractButton* button = ButtonWithRole(dialog, role);
    ASSERT_NE(button, nullptr);
    // A disabled button ignores the click, so this assertion reports the cause instead of a wrong
    // dialog result.
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Every byte maps to the QChar with the same code, e.g. byte 0xE4 to U+00E4, and back again, so
// any byte string survives the round trip.
TEST(QtText, TextsCrossAsLatin1ByteForByte) {
    std::string all;
    // Builds all 256 byte values, including the NUL at 0, which std::string keeps; the size check
    // then shows that no byte was dropped or widened into several characters.
    for (int c = 0; c < 256; ++c) {
        all += static_cast<char>(c);
    }
    const QString q = platform::ToQString(all);
    ASSERT_EQ(q.size(), 256);
    EXPECT_EQ(q.at(0xE4), QChar(0xE4));
    EXPECT_EQ(platform::FromQString(q), all);
    // A character beyond Latin-1 cannot become a byte of the text.
    EXPECT_EQ(platform::FromQString(QStringLiteral("5\u20AC")), "5?");
}

// Unlike ToQString, paths are decoded in the file-system encoding, which the test takes to be
// UTF-8: the two bytes C3 A4 become the single character U+00E4, and encoding gives the same bytes
// back.
TEST(QtText, PathsCrossInTheFileSystemEncoding) {
    const std::string path = "/tmp/k\xC3\xA4se.ini"; // UTF-8 bytes on disk
    const QString q = platform::PathToQString(path);
    EXPECT_EQ(q, QStringLiteral("/tmp/k\u00E4se.ini"));
    EXPECT_EQ(platform::PathFromQString(q), path);
}

// Filters are '|'-separated description and pattern pairs, with ';' between patterns. Each pair
// becomes 'description (patterns)'. Each pattern with letters gets a companion that brackets every
// letter in both cases, so '*.ini' adds '*.[iI][nN][iI]'. '*.*' becomes '*'.
TEST(FileDialogFilter, BecomesQtNameFiltersThatMatchEitherCase) {
    struct Case {
        const char* filter;
        std::vector<std::string> expected;
    };
    // A description with no pattern field is dropped, and so is a pair whose patterns are all
    // empty. Patterns without letters, such as '*.1' and '*.?', get no companion. Descriptions
    // stay as written even when they already show a pattern.
    const Case cases[] = {
        {"Configuration Files (*.ini)|*.ini",
         {"Configuration Files (*.ini) (*.ini *.[iI][nN][iI])"}},
        {"Firmware and Data Files|*.bin;*.dat;*.fw|All Files (*.*)|*.*",
         {"Firmware and Data Files (*.bin *.[bB][iI][nN] *.dat *.[dD][aA][tT] *.fw *.[fF][wW])",
          "All Files (*.*) (*)"}},
        {"", {}},
        {"Lonely description", {}},
        {"A|*.a|B", {"A (*.a *.[aA])"}},
        {"Empty|;;|X|x1?.*", {"X (x1?.* [xX]1?.*)"}},
        {"Numbers|*.1;*.?", {"Numbers (*.1 *.?)"}},
    };
    for (const Case& c : cases) {
        // Streaming the filter labels a failure with the case that caused it.
        EXPECT_EQ(platform::QtNameFilters(c.filter), c.expected) << c.filter;
    }
}

// A target counts as an address only with a scheme and a colon; a drive-letter path such as
// 'C:\...', a name starting with a digit and the empty string all count as paths.
TEST(Shell, TellsAddressesFromPaths) {
    struct Case {
        const char* target;
        bool url;
    };
    const Case cases[] = {
        {"https://example.org/zor", true},
        {"mailto:service@example.org", true},
        {"/home/user/readme.txt", false},
        {"readme.txt", false},
        {"C:\\zor\\readme.txt", false},
        {"1http://x", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::HasUrlScheme(c.target), c.url) << c.target;
    }
}

// Each fake replaces its service while it lives and records every request in order. Scripted
// answers are used first, one per call. Past the script, a message box gets the answer for closing
// without a choice, and a file dialog returns nothing.
TEST(FakeDialogs, RecordEveryBoxAndAnswerFromTheScript) {
    test_support::FakeMessageBoxes boxes;
    boxes.Answer(MessageAnswer::No);
    EXPECT_EQ(platform::ShowMessageBox(
                  {"Save changes?", "ZOR", MessageIcon::Question, MessageButtons::YesNoCancel}),
              MessageAnswer::No);
    // Unscripted boxes are closed without a choice.
    EXPECT_EQ(platform::ShowMessageBox({"a", "b", MessageIcon::Question, MessageButtons::YesNo}),
              MessageAnswer::No);
    // With only Ok offered, closing still reports Ok; with Cancel offered, as in the next call, it
    // reports Cancel.
    EXPECT_EQ(platform::ShowMessageBox({"c", "d", MessageIcon::Error, MessageButtons::Ok}),
              MessageAnswer::Ok);
    EXPECT_EQ(platform::ShowMessageBox({"e", "f", MessageIcon::None, MessageButtons::OkCancel}),
              MessageAnswer::Cancel);
    // The count includes the scripted box, so four have been shown so far.
    ASSERT_EQ(boxes.Count(), 4u);
    EXPECT_EQ(boxes.Shown()[0].text, "Save changes?");
    EXPECT_EQ(boxes.Shown()[0].caption, "ZOR");
    EXPECT_EQ(boxes.Last().icon, MessageIcon::None);

    // The hook sees each request and here answers Yes only for the text 'hooked'.
    boxes.OnShow([](const platform::MessageBoxRequest& r) -> std::optional<MessageAnswer> {
        if (r.text == "hooked") {
            return MessageAnswer::Yes;
        }
        return std::nullopt;
    });
    EXPECT_EQ(platform::ShowMessageBox({"hooked", "", MessageIcon::None, MessageButtons::YesNo}),
              MessageAnswer::Yes);

    test_support::FakeFileDialogs dialogs;
    // Two results are scripted for three calls, so the third call returns nothing, just like the
    // Cancel.
    dialogs.Choose("/data/one.bin");
    dialogs.Cancel();
    platform::FileDialogRequest request;
    request.title = "Open";
    EXPECT_EQ(platform::RunFileDialog(request), std::optional<std::string>("/data/one.bin"));
    EXPECT_EQ(platform::RunFileDialog(request), std::nullopt);
    EXPECT_EQ(platform::RunFileDialog(request), std::nullopt);
    // Unscripted calls are recorded too.
    EXPECT_EQ(dialogs.Count(), 3u);
    EXPECT_EQ(dialogs.Last().title, "Open");

    test_support::FakeShell shell;
    // OpenDocument reports the scripted failure, and the target is still recorded.
    shell.SetResult(false);
    EXPECT_FALSE(platform::OpenDocument("mailto:x@example.org"));
    EXPECT_EQ(shell.Opened(), std::vector<std::string>{"mailto:x@example.org"});
}

// The inner fake takes over while in scope and hands the service back when destroyed; outer's
// count of one shows that the inner box never reached it.
TEST(FakeDialogs, RestoreTheServiceTheyReplaced) {
    test_support::FakeMessageBoxes outer;
    {
        test_support::FakeMessageBoxes inner;
        platform::ShowMessageBox({"inner", "", MessageIcon::None, MessageButtons::Ok});
        EXPECT_EQ(inner.Count(), 1u);
    }
    platform::ShowMessageBox({"outer", "", MessageIcon::None, MessageButtons::Ok});
    ASSERT_EQ(outer.Count(), 1u);
    EXPECT_EQ(outer.Last().text, "outer");
}

// Runs the real QMessageBox: the handler reads what the box shows, then clicks a button or presses
// Escape. Escape gives Cancel where Cancel is offered, No for YesNo, and Ok for Ok.
TEST(QtMessageBox, ShowsPlainTextWithTheRequestedButtonsAndReportsTheAnswer) {
    struct Case {
        MessageButtons buttons;
        QMessageBox::StandardButton click; // NoButton: press Escape
        MessageAnswer expected;
    };
    const Case cases[] = {
        {MessageButtons::YesNoCancel, QMessageBox::No, MessageAnswer::No},
        {MessageButtons::YesNoCancel, QMessageBox::Yes, MessageAnswer::Yes},
        {MessageButtons::YesNoCancel, QMessageBox::NoButton, MessageAnswer::Cancel},
        {MessageButtons::YesNo, QMessageBox::NoButton, MessageAnswer::No},
        {MessageButtons::OkCancel, QMessageBox::Ok, MessageAnswer::Ok},
        {MessageButtons::Ok, QMessageBox::NoButton, MessageAnswer::Ok},
    };
    for (const Case& c : cases) {
        QString shownText;
        QString shownTitle;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        int buttonCount = 0;
        test_support::OnModalBox<QMessageBox> act([&](QMessageBox& box) {
            shownText = box.text();
            shownTitle = box.windowTitle();
            shownIcon = box.icon();
            buttonCount = static_cast<int>(box.buttons().size());
            // The plain-text format keeps the '<b>' markup as literal characters, as the text
            // check below expects.
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            if (c.click == QMessageBox::NoButton) {
                QTest::keyClick(&box, Qt::Key_Escape);
            } else {
                QTest::mouseClick(box.button(c.click), Qt::LeftButton);
            }
        });
        // The byte \xE4 in the request must arrive as U+00E4, so the text crosses as Latin-1.
        const MessageAnswer answer = platform::ShowMessageBox(
            {"<b>Save</b> changes to file \"\xE4.ini\"?", "ZOR", MessageIcon::Question, c.buttons});
        EXPECT_TRUE(act.Done());
        EXPECT_EQ(answer, c.expected) << static_cast<int>(c.buttons);
        EXPECT_EQ(shownText, QStringLiteral("<b>Save</b> changes to file \"\u00E4.ini\"?"));
        EXPECT_EQ(shownTitle, QStringLiteral("ZOR"));
        EXPECT_EQ(shownIcon, QMessageBox::Question);
        // One button for Ok, three for YesNoCancel, and two for YesNo and OkCancel.
        const int expectedButtons = c.buttons == MessageButtons::Ok            ? 1
                                    : c.buttons == MessageButtons::YesNoCancel ? 3
                                                                               : 2;
        EXPECT_EQ(buttonCount, expectedButtons);
    }
}

// The typed name 'settings' has no extension, so the result gets the default 'ini' appended,
// giving settings.ini in the temporary folder.
TEST(QtFileDialog, ReturnsTheChosenFileWithTheDefaultExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::FileDialogRequest request;
    request.mode = platform::FileDialogMode::Save;
    request.title = "Save Configuration File";
    request.filter = "Configuration Files (*.ini)|*.ini";
    request.defaultExtension = "ini";
    request.initialFolder = platform::PathFromQString(dir.path());
    request.fileName = "*.ini";
    QString title;
    QString preset;
    test_support::OnModalBox<QFileDialog> act([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        // value(0) yields an empty string when nothing is selected, which also passes the check
        // below.
        preset = dialog.selectedFiles().value(0);
        TypeFileName(dialog, QStringLiteral("settings"));
        Press(dialog, QDialogButtonBox::AcceptRole);
    });
    const std::optional<std::string> chosen = platform::RunFileDialog(request);
    EXPECT_TRUE(act.Done());
    EXPECT_EQ(title, QStringLiteral("Save Configuration File"));
    // The pattern is no preset name.
    EXPECT_FALSE(preset.endsWith(QStringLiteral("*.ini")));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, platform::PathFromQString(dir.filePath("settings.ini")));
}

// Choosing another type in a save dialog gives the typed name that type's
// extension, as written in the filter.
TEST(QtFileDialog, ChangingTheTypeOfASavedFileGivesItThatExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    platform::FileDialogRequest request;
    request.mode = platform::FileDialogMode::Save;
    request.filter = "Firmware Files (*.bin)|*.bin|Data Files (*.dat)|*.dat";
    request.initialFolder = platform::PathFromQString(dir.path());
    test_support::OnModalBox<QFileDialog> act([&](QFileDialog& dialog) {
        // The typed name carries the first type's extension; choosing the second type turns
        // name.bin into name.dat, even though no default extension is set.
        TypeFileName(dialog, QStringLiteral("name.bin"));
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        // The first filter is preselected, so one Down key reaches the second.
        ASSERT_EQ(types->currentIndex(), 0);
        QTest::keyClick(types, Qt::Key_Down); // the second type, as chosen from the list
        ASSERT_EQ(types->currentIndex(), 1);
        Press(dialog, QDialogButtonBox::AcceptRole);
    });
    const std::optional<std::string> chosen = platform::RunFileDialog(request);
    EXPECT_TRUE(act.Done());
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, platform::PathFromQString(dir.filePath("name.dat")));
}

TEST(QtFileDialog, CancelGivesNothing) {
    platform::FileDialogRequest request;
    // Cancel must give nothing even when an existing file is required.
    request.fileMustExist = true;
    test_support::OnModalBox<QFileDialog> act(
        [](QFileDialog& dialog) { Press(dialog, QDialogButtonBox::RejectRole); });
    EXPECT_EQ(platform::RunFileDialog(request), std::nullopt);
    EXPECT_TRUE(act.Done());
}

TEST(ApplicationTitle, IsTheTitleSetLast) {
    // Each call replaces the title, so the second read sees only 'ZOR'.
    platform::SetApplicationTitle("Firmware Update");
    EXPECT_EQ(platform::ApplicationTitle(), "Firmware Update");
    platform::SetApplicationTitle("ZOR");
    EXPECT_EQ(platform::ApplicationTitle(), "ZOR");
}

} // namespace
