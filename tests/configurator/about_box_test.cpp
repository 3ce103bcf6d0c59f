// The about box alone: the version line, the configured line and links, the
// links opened through the shell, OK closing the box.
#include "configurator/about_box.h"
#include "configurator/about_texts.h"
#include "configurator/version_file.h"
#include "platform/qt_text.h"
#include "tests/configurator/zor_start.h"
#include "tests/support/caption_fit.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/modal_box.h"
#include "tests/support/picture_pixels.h"

#include <QAccessible>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Finds a label by its object name. A missing label records a failure without aborting the test
// and yields an empty string, so the caller's comparison fails as well.
std::string Text(const zor::TAboutForm& box, const char* label) {
    const auto* widget = box.findChild<QLabel*>(label);
    EXPECT_NE(widget, nullptr) << label;
    return widget == nullptr ? std::string() : platform::FromQString(widget->text());
}

// The empty version matters: before SetVersionText the label reads "Version ", and an empty text
// must still replace that default rather than leave it standing.
TEST(AboutBox, ShowsTheVersionTextAlsoWhenItIsEmpty) {
    for (const std::string version : {"1.4.2 (2026-12-01)", ""}) {
        zor::TAboutForm box;
        EXPECT_EQ(Text(box, "VersionLabel"), "Version ");
        box.SetVersionText(version);
        box.show();
        // Waits until the window is on screen, so that layout and sizes have settled before
        // captions are measured.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, tools::kDeadlineMs));
        EXPECT_EQ(Text(box, "VersionLabel"), version);
        EXPECT_EQ(Text(box, "Label1"), "ZOR");
        EXPECT_EQ(Text(box, "Label2"), kAboutLine);
        EXPECT_EQ(box.windowTitle(), "Info");
        test_support::ExpectCaptionsFit(box);
    }
}

TEST(AboutBox, TheVersionTextIsShownAsTheFileHoldsItEvenWhenItLooksLikeMarkup) {
    zor::TAboutForm box;
    // The tags are not meant to be rendered. The label must show them as plain characters, exactly
    // as a version file could hold them.
    box.SetVersionText("<b>1.4.2</b> beta");
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, tools::kDeadlineMs));
    // What the line shows, as a screen reader reads it out.
    QAccessibleInterface* shown =
        QAccessible::queryAccessibleInterface(box.findChild<QLabel*>("VersionLabel"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(platform::FromQString(shown->text(QAccessible::Name)), "<b>1.4.2</b> beta");
}

TEST(AboutBox, TheLinksShowTheirTextsInTheVersionLinesSizeAndOpenTheirTargets) {
    // The fake shell records every target that a link asks the shell to open, in order, instead of
    // opening it.
    test_support::FakeShell shell;
    zor::TAboutForm box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, tools::kDeadlineMs));
    auto* web = box.findChild<QLabel*>("InternetLabel");
    auto* mail = box.findChild<QLabel*>("EMailLabel");
    auto* version = box.findChild<QLabel*>("VersionLabel");
    ASSERT_TRUE(web != nullptr && mail != nullptr && version != nullptr);
    EXPECT_EQ(platform::FromQString(web->text()), kAboutWebText);
    EXPECT_EQ(platform::FromQString(mail->text()), kAboutMailText);
    // Pixel sizes are compared through QFontInfo, so the check covers the font as it is actually
    // resolved and not only what was set on the label.
    EXPECT_EQ(QFontInfo(web->font()).pixelSize(), QFontInfo(version->font()).pixelSize());
    EXPECT_EQ(QFontInfo(mail->font()).pixelSize(), QFontInfo(version->font()).pixelSize());

    QTest::mouseClick(web, Qt::LeftButton);
    QTest::mouseClick(mail, Qt::LeftButton);
    EXPECT_EQ(shell.Opened(), (std::vector<std::string>{std::string(kAboutWebTarget),
                                                        std::string(kAboutMailTarget)}));
    EXPECT_TRUE(box.isVisible()) << "a link leaves the box open";

    QTest::mouseClick(box.findChild<QPushButton*>("OK"), Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    // OK accepts the dialog rather than merely hiding it.
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST(AboutBox, EnterClosesTheBox) {
    zor::TAboutForm box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, tools::kDeadlineMs));
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
}

} // namespace

// Help > Info on the main window: the version text comes from the version
// file beside the program, read at the first show. The box carries the
// window's picture, as the window's other dialogs do.
namespace {

// Builds version-file text with CR LF line ends: a Settings section holding Id and Version keys.
std::string VersionFile(const std::string& id, const std::string& version) {
    return "[Settings]\r\nId=" + id + "\r\nVersion=" + version + "\r\n";
}

// The version line of the about box that Help > Info shows.
std::string ShownVersion(zor::TMainForm& form) {
    // This sentinel stays in place if the about box never shows, so a missing box also fails the
    // caller's comparison.
    std::string shown = "(no box)";
    // The handler is set up before the action is triggered because the box is modal. The handler
    // itself must press OK, or the trigger would not return.
    zor_test::OnModalBox<zor::TAboutForm> look([&](zor::TAboutForm& box) {
        shown = Text(box, "VersionLabel");
        const QRect main = form.frameGeometry();
        // Within the frames' margins, which the box has only once shown.
        EXPECT_NEAR(box.frameGeometry().center().x(), main.center().x(), 4) << "centred";
        EXPECT_NEAR(box.frameGeometry().center().y(), main.center().y(), 4) << "centred";
        QTest::mouseClick(box.findChild<QPushButton*>("OK"), Qt::LeftButton);
    });
    form.Controls().About->trigger();
    EXPECT_TRUE(look.Done());
    return shown;
}

TEST(AboutBoxOfTheWindow, ShowsTheVersionOfAValidVersionFile) {
    struct Case {
        const char* what;
        std::string cfg; // empty: none
        std::string ini;
        std::string shown;
    };
    const std::string id(kVersionFileId);
    // Each case starts a fresh program with its own files beside it. An Id that does not match
    // leaves the text empty, and when both files exist the value in zor.ini is the one shown.
    const Case cases[] = {
        {"no version file", "", "", ""},
        {"zor.cfg with the Id", VersionFile(id, "1.0"), "", "1.0"},
        {"the Id in lower case", VersionFile("{22f3d7bb-9918-43da-9070-d7188b69bced}", "1.1"), "",
         "1.1"},
        {"another Id", VersionFile("{7C874E1A-30E1-44b3-9837-C3DFCEDC465E}", "9.9"), "", ""},
        {"zor.ini wins", VersionFile(id, "1.0"), VersionFile(id, "2.0"), "2.0"},
    };
    for (const Case& c : cases) {
        zor_test::ZorStart start;
        if (!c.cfg.empty()) {
            start.BesideProgram("zor.cfg", c.cfg);
        }
        if (!c.ini.empty()) {
            start.BesideProgram("zor.ini", c.ini);
        }
        auto form = start.Show();
        // The version is checked twice, once as the window holds it and once as the about box
        // shows it, so a break between the two is caught.
        EXPECT_EQ(form->VersionText(), c.shown) << c.what;
        EXPECT_EQ(ShownVersion(*form), c.shown) << c.what;
    }
}

TEST(AboutBoxOfTheWindow, ShowsTheWindowsPictureAt32Pixels) {
    zor_test::ZorStart start;
    auto form = start.Show();
    QImage logo;
    zor_test::OnModalBox<zor::TAboutForm> look([&](zor::TAboutForm& box) {
        const auto* label = box.findChild<QLabel*>("Logo");
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        // The logo label must be exactly 32 by 32, and its pixels must equal the window's icon
        // rendered at that size.
        EXPECT_EQ(label->size(), QSize(32, 32));
        logo = test_support::Pixels(label->pixmap());
        QTest::mouseClick(box.findChild<QPushButton*>("OK"), Qt::LeftButton);
    });
    form->Controls().About->trigger();
    // ASSERT rather than EXPECT, because without the box the captured image is empty and the
    // checks after it mean nothing.
    ASSERT_TRUE(look.Done());
    EXPECT_GT(test_support::CoveredShare(logo), 0.5) << "a picture is drawn";
    EXPECT_EQ(logo, test_support::IconPixels(form->windowIcon(), 32))
        << "the picture is the one of ZOR's window";
}

// The dialogs of the window carry its picture in their title bars, at the
// sizes that title bars and task switchers take.
TEST(DialogsOfTheWindow, CarryTheWindowsPicture) {
    struct Case {
        const char* dialog;
        std::function<void(zor::TMainForm&)> open;
    };
    const Case cases[] = {
        {"the about box (Help > Info)",
         [](zor::TMainForm& form) { form.Controls().About->trigger(); }},
        {"the read dialog (Hardware > Read settings)",
         [](zor::TMainForm& form) { form.Controls().NewCOM->trigger(); }},
    };
    // These are the icon sizes used by title bars and task switchers. Each one is compared against
    // the window's own icon at the same size.
    const int sizes[] = {16, 32, 48};
    for (const Case& c : cases) {
        zor_test::ZorStart start;
        // Both cases start with a port plugged and stored, so the two dialogs are opened under the
        // same setup.
        start.Plug("ttyUSB0");
        start.StorePort("ttyUSB0");
        auto form = start.Show();
        std::vector<QImage> shown;
        zor_test::OnModalBox<QDialog> look([&](QDialog& dialog) {
            for (const int size : sizes) {
                shown.push_back(test_support::IconPixels(dialog.windowIcon(), size));
            }
            // Escape closes whichever dialog is open, which lets the triggering action return.
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        c.open(*form);
        ASSERT_TRUE(look.Done()) << c.dialog;
        // The size check comes before the loop, which indexes sizes by the position of each
        // captured image.
        ASSERT_EQ(shown.size(), std::size(sizes)) << c.dialog;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_GT(test_support::CoveredShare(shown[i]), 0.5) << c.dialog << ", " << sizes[i];
            EXPECT_EQ(shown[i], test_support::IconPixels(form->windowIcon(), sizes[i]))
                << c.dialog << ", " << sizes[i];
        }
    }
}

} // namespace
