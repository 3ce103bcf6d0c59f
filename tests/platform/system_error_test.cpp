#include "platform/system_error.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

TEST(SystemError, GivesTheSystemTextOfAnErrorNumber) {
    EXPECT_EQ(platform::SystemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(platform::SystemErrorText(EACCES), "Permission denied");
}

TEST(SystemError, NumberWithoutTextStillGivesAText) {
    EXPECT_EQ(platform::SystemErrorText(987654), "Unknown error 987654");
    EXPECT_FALSE(platform::SystemErrorText(-5).empty());
}

// The window programs run with the user's locale (Qt sets it at start-up, with
// UTF-8 texts), so the system's texts come in the user's language, encoded
// as UTF-8, while message boxes show Latin-1 texts.
class UserLanguage {
public:
    explicit UserLanguage(const char* language) {
        if (const char* old = std::getenv("LANGUAGE")) {
            previous_ = old;
        }
        setenv("LANGUAGE", language, 1);
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    ~UserLanguage() {
        std::setlocale(LC_ALL, "C");
        if (previous_) {
            setenv("LANGUAGE", previous_->c_str(), 1);
        } else {
            unsetenv("LANGUAGE");
        }
    }

    // Whether the C library has its texts in this language here.
    static bool Translated() {
        return std::string(std::strerror(EBUSY)) != "Device or resource busy";
    }

private:
    std::optional<std::string> previous_;
};

TEST(SystemError, TextInTheUserLanguageBecomesLatin1) {
    UserLanguage german("de");
    if (!UserLanguage::Translated()) {
        GTEST_SKIP() << "the C library's German texts are not installed (libc-l10n)";
    }
    EXPECT_EQ(platform::SystemErrorText(EBUSY), "Das Ger\xE4t oder die Ressource ist belegt");
}

TEST(SystemError, TextBeyondLatin1FallsBackToEnglish) {
    UserLanguage russian("ru");
    if (!UserLanguage::Translated()) {
        GTEST_SKIP() << "the C library's Russian texts are not installed (libc-l10n)";
    }
    EXPECT_EQ(platform::SystemErrorText(EBUSY), "Device or resource busy");
    EXPECT_EQ(platform::SystemErrorText(987654), "Unknown error 987654");
}

} // namespace
