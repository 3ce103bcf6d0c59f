// The number a numeric field of the editor shows: its text's leading decimal
// integer (blanks and a sign first; 0 without digits; held at the 32-bit
// limits), and the field set to a number as plain decimal digits.
#pragma once

class QComboBox;

namespace zor {

int FieldNumber(const QComboBox& box);
void SetFieldNumber(QComboBox& box, int value);

} // namespace zor
