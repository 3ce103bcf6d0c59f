/*
 * Reads a field's number from its current text through platform::AtoL and writes a number back as
 * decimal digits into the edit text.
 */
#include "configurator/field_number.h"

#include "platform/qt_text.h"
#include "platform/text.h"

#include <QComboBox>
#include <QString>

namespace zor {

int FieldNumber(const QComboBox& box) {
    return platform::AtoL(platform::FromQString(box.currentText()));
}

void SetFieldNumber(QComboBox& box, int value) {
    box.setEditText(QString::number(value));
}

} // namespace zor
