/*
 * Splits a command line into words by one left-to-right scan that skips blanks, then takes either
 * a quoted run or an unquoted run.
 */
#include "library/command_words.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<std::string> SplitCommandWords(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && IsBlank(text[i])) {
            ++i;
        }
        if (i >= text.size()) {
            break;
        }
        std::size_t start = 0;
        std::size_t end = 0;
        if (text[i] == '"') {
            start = i + 1;
            end = text.find('"', start);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            // Steps past the closing quote when there is one, so a "b c"d gives the words a, b c
            // and d.
            i = end < text.size() ? end + 1 : end;
        } else {
            start = i;
            end = start;
            while (end < text.size() && !IsBlank(text[end])) {
                ++end;
            }
            i = end;
        }
        if (end > start) {
            words.emplace_back(text.substr(start, end - start));
        }
    }
    return words;
}
