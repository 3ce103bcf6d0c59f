/*
 * Turns an error number into Latin-1 text. SystemErrorText first asks strerror_r in the user's
 * locale and keeps that text when it is ASCII or can be recoded to Latin-1 from the locale's
 * codeset. Otherwise it falls back to the C locale's English text, then to "Unknown error N".
 * FileWriteErrorText puts a description of a non-regular file ahead of the error number's text.
 */
#include "platform/system_error.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace platform {
namespace {

// strerror_r comes in two flavours; both overloads take what the library has.
[[maybe_unused]] const char* Pick(int result, const char* buffer) {
    // The int-returning strerror_r writes into buffer and returns 0 on success; the other returns
    // its own pointer, which need not be buffer.
    return result == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* Pick(const char* result, const char*) {
    return result;
}

bool IsAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// UTF-8 as Latin-1 bytes; nothing when the text is no UTF-8 or holds a
// character beyond Latin-1.
std::optional<std::string> Utf8ToLatin1(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            continue;
        }
        // Latin-1 above ASCII is U+0080 to U+00FF: lead byte 0xC2 or 0xC3.
        if ((lead != 0xC2 && lead != 0xC3) || i + 1 >= text.size()) {
            return std::nullopt;
        }
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Example: "é" is C3 A9, giving ((0xC3 & 3) << 6) | (0xA9 & 0x3F) = 0xC0 | 0x29 = 0xE9.
        out += static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F));
        ++i;
    }
    return out;
}

// The locale's text as Latin-1, as message boxes show texts.
std::optional<std::string> LocaleTextToLatin1(std::string_view text) {
    if (IsAscii(text)) {
        return std::string(text);
    }
    // The codeset of the current LC_CTYPE locale; any codeset other than these two gives nothing,
    // and the caller turns to English.
    const std::string_view codeset = nl_langinfo(CODESET);
    if (codeset == "UTF-8") {
        return Utf8ToLatin1(text);
    }
    if (codeset == "ISO-8859-1") {
        return std::string(text);
    }
    return std::nullopt;
}

// The C library's English text.
std::string EnglishText(int error) {
    std::string text;
    // A failed newlocale leaves the text empty, which SystemErrorText turns into "Unknown error
    // N".
    if (const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{}); c != locale_t{}) {
        if (const char* english = strerror_l(error, c)) {
            text = english;
        }
        freelocale(c);
    }
    return text;
}

} // namespace

std::string SystemErrorText(int error) {
    char buffer[256] = {};
    const char* text = Pick(strerror_r(error, buffer, sizeof buffer), buffer);
    // An empty text also falls through to English.
    if (text != nullptr && *text != '\0') {
        if (std::optional<std::string> latin1 = LocaleTextToLatin1(text)) {
            return *latin1;
        }
    }
    std::string english = EnglishText(error);
    if (english.empty()) {
        return "Unknown error " + std::to_string(error);
    }
    return english;
}

std::string FileWriteErrorText(const std::string& path, int error) {
    struct stat st {};
    // Only when stat succeeds: a missing path keeps the error number's text.
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            return "Is a folder, not a file";
        }
        if (S_ISFIFO(st.st_mode)) {
            return "Is a named pipe, not a regular file";
        }
        if (S_ISSOCK(st.st_mode)) {
            return "Is a socket, not a regular file";
        }
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
            return "Is a device, not a regular file";
        }
        return "Is not a regular file";
    }
    return SystemErrorText(error);
}

} // namespace platform
