// Finding an item of a combo box by its text (a port name, a file item),
// and reading its items.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class QComboBox;

// The index of the first item whose text equals text byte for byte, -1 when
// none (also for an empty box).
int FindComboItem(const QComboBox& box, std::string_view text);

// The index of the first item whose text equals text with ASCII letters
// compared without case ("com1" finds "COM1"), -1 when none.
int FindComboItemText(const QComboBox& box, std::string_view text);

// The texts of the items, in their order.
std::vector<std::string> ComboItems(const QComboBox& box);

// The text of the selected item; empty when none is selected.
std::string SelectedComboItem(const QComboBox& box);
