// The window programs' pictures: TORVIK's wizard and ZOR's main window, each
// started as its program makes it, carry a picture of their own as their
// window icon, drawn for the sizes a desktop asks for.
#include "tests/configurator/zor_start.h"
#include "tests/loader/wizard_start_env.h"
#include "tests/support/picture_pixels.h"

#include <QIcon>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// What a desktop shows most: title bars and menus, task switchers,
// launchers.
constexpr int kSizes[] = {16, 32, 48};

QIcon ZorWindowIcon() {
    zor_test::ZorStart start;
    return start.Show()->windowIcon();
}

QIcon TorvikWindowIcon() {
    wizard_test::WizardStart start;
    auto form = start.Show();
    const QIcon icon = form->windowIcon();
    form->close();
    return icon;
}

TEST(ProgramPictures, EachWindowCarriesItsProgramsOwnPictureAtTheSizesOfADesktop) {
    struct Case {
        const char* program;
        std::function<QIcon()> windowIcon;
    };
    const Case cases[] = {{"ZOR", ZorWindowIcon}, {"TORVIK", TorvikWindowIcon}};
    std::map<std::string, std::map<int, QImage>> shown;
    for (const Case& c : cases) {
        const QIcon icon = c.windowIcon();
        ASSERT_FALSE(icon.isNull()) << c.program;
        for (const int size : kSizes) {
            EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)))
                << c.program << " has no picture of its own for " << size << " pixels";
            const QImage picture = test_support::IconPixels(icon, size);
            EXPECT_EQ(picture.size(), QSize(size, size)) << c.program;
            EXPECT_GT(test_support::CoveredShare(picture), 0.5) << c.program << ", " << size;
            shown[c.program][size] = picture;
        }
    }
    for (const int size : kSizes) {
        EXPECT_GT(test_support::DifferentShare(shown["ZOR"][size], shown["TORVIK"][size]), 0.5)
            << "at " << size << " pixels the two pictures look alike";
    }
}

} // namespace
