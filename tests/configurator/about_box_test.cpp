// The about box alone: the version line, the configured line and links, the
// links opened through the shell, OK closing the box.
#include "configurator/about_box.h"
#include "configurator/about_texts.h"
#include "platform/qt_text.h"
#include "tests/support/fake_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string Text(const zor::TAboutForm& box, const char* label) {
    const auto* widget = box.findChild<QLabel*>(label);
    EXPECT_NE(widget, nullptr) << label;
    return widget == nullptr ? std::string() : platform::FromQString(widget->text());
}

TEST(AboutBox, ShowsTheVersionTextAlsoWhenItIsEmpty) {
    for (const std::string version : {"1.4.2 (2026-12-01)", ""}) {
        zor::TAboutForm box;
        EXPECT_EQ(Text(box, "VersionLabel"), "Version ");
        box.SetVersionText(version);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        EXPECT_EQ(Text(box, "VersionLabel"), version);
        EXPECT_EQ(Text(box, "Label1"), "ZOR");
        EXPECT_EQ(Text(box, "Label2"), kAboutLine);
        EXPECT_EQ(box.windowTitle(), "Info");
    }
}

TEST(AboutBox, TheLinksShowTheirTextsInTheVersionLinesSizeAndOpenTheirTargets) {
    test_support::FakeShell shell;
    zor::TAboutForm box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    auto* web = box.findChild<QLabel*>("InternetLabel");
    auto* mail = box.findChild<QLabel*>("EMailLabel");
    auto* version = box.findChild<QLabel*>("VersionLabel");
    ASSERT_TRUE(web != nullptr && mail != nullptr && version != nullptr);
    EXPECT_EQ(platform::FromQString(web->text()), kAboutWebText);
    EXPECT_EQ(platform::FromQString(mail->text()), kAboutMailText);
    EXPECT_EQ(QFontInfo(web->font()).pixelSize(), QFontInfo(version->font()).pixelSize());
    EXPECT_EQ(QFontInfo(mail->font()).pixelSize(), QFontInfo(version->font()).pixelSize());

    QTest::mouseClick(web, Qt::LeftButton);
    QTest::mouseClick(mail, Qt::LeftButton);
    EXPECT_EQ(shell.Opened(), (std::vector<std::string>{std::string(kAboutWebTarget),
                                                        std::string(kAboutMailTarget)}));
    EXPECT_TRUE(box.isVisible()) << "a link leaves the box open";

    QTest::mouseClick(box.findChild<QPushButton*>("OK"), Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST(AboutBox, EnterClosesTheBox) {
    zor::TAboutForm box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
}

} // namespace
