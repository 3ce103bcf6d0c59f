/*
 * Checks with non-fatal gtest expectations that a window's labels and push buttons are large
 * enough for their texts. ExpectCaptionsFit first walks every QLabel child, comparing its size
 * hint with its width and its font's line height with its height, then every QPushButton child
 * with its current caption. Each extra text in others goes to the button or label helper by the
 * control's type. A failure message names the control and quotes the text where one is measured.
 */
#include "tests/support/caption_fit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace test_support {

namespace {

// Room a button keeps beside its caption.
constexpr int kButtonMargin = 8;

void ExpectButtonFits(const QPushButton& button, const QString& caption) {
    // QString(caption) copies, since remove() changes its string in place; "&Close" is measured as
    // "Close", and that width plus kButtonMargin must fit the button.
    EXPECT_LE(button.fontMetrics().horizontalAdvance(QString(caption).remove('&')) + kButtonMargin,
              button.width())
        << button.objectName().toStdString() << " \"" << caption.toStdString() << "\"";
}

void ExpectLabelFits(const QLabel& label, const QString& text) {
    EXPECT_LE(label.fontMetrics().horizontalAdvance(text), label.width())
        << label.objectName().toStdString() << " \"" << text.toStdString() << "\"";
}

} // namespace

void ExpectCaptionsFit(const QWidget& window, const OtherTexts& others) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        EXPECT_LE(label->sizeHint().width(), label->width()) << label->objectName().toStdString();
        EXPECT_LE(label->fontMetrics().height(), label->height())
            << label->objectName().toStdString();
    }
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        ExpectButtonFits(*button, button->text());
    }
    for (const auto& [control, texts] : others) {
        for (const QString& text : texts) {
            if (const auto* button = qobject_cast<const QPushButton*>(control)) {
                ExpectButtonFits(*button, text);
            } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
                ExpectLabelFits(*label, text);
            } else {
                // Any other kind of control in others fails the test.
                ADD_FAILURE() << "neither a label nor a button: "
                              << control->objectName().toStdString();
            }
        }
    }
}

} // namespace test_support
