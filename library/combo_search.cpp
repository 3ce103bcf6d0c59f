/*
 * Looks items of a Qt combo box up by text and copies their texts out, converting each item's
 * QString through platform::FromQString before any comparison; the box is only read.
 */
#include "library/combo_search.h"

#include "platform/qt_text.h"
#include "platform/text.h"

#include <QComboBox>

namespace {

// Scans from index 0 upward, so among duplicate texts the lowest index wins; equal alone decides a
// match.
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
    return FindItem(box, text, &platform::EqualsNoCase);
}

std::vector<std::string> ComboItems(const QComboBox& box) {
    std::vector<std::string> items;
    for (int i = 0; i < box.count(); ++i) {
        items.push_back(platform::FromQString(box.itemText(i)));
    }
    return items;
}

std::string SelectedComboItem(const QComboBox& box) {
    const int selected = box.currentIndex();
    return selected >= 0 ? platform::FromQString(box.itemText(selected)) : std::string();
}
