#include "library/combo_search.h"

#include "platform/qt_text.h"

#include <QComboBox>

namespace {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

template <typename Equal>
int FindItem(const QComboBox& box, std::string_view text, Equal equal) {
    for (int i = 0; i < box.count(); ++i) {
        if (equal(platform::FromQString(box.itemText(i)), text)) {
            return i;
        }
    }
    return -1;
}

} // namespace

int FindComboItem(const QComboBox& box, std::string_view text) {
    return FindItem(box, text, [](std::string_view a, std::string_view b) { return a == b; });
}

int FindComboItemText(const QComboBox& box, std::string_view text) {
    return FindItem(box, text, &EqualsNoCase);
}
