// The main of every widget test: one QApplication on the offscreen platform
// (unless the environment names another), numbers in the C locale as the
// programs keep them, then the tests.
#include "platform/c_locale.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    platform::UseCNumericLocale();
    return RUN_ALL_TESTS();
}
