/*
 * Builds the about dialog from its designer form, styles the two link labels and turns left-button
 * releases on them, caught by the dialog's own event filter, into opening the web or mail target
 * with the desktop's programs. The version text is only stored by SetVersionText and reaches the
 * version label in FormShow, which showEvent calls before the base class shows the dialog, so the
 * text must be set before exec. FormShow also gives both links the version label's font size.
 */
#include "configurator/about_box.h"

#include "configurator/about_texts.h"
#include "configurator/zor_picture.h"
#include "library/form_fonts.h"
#include "platform/qt_text.h"
#include "platform/shell.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPalette>

namespace zor {
namespace {

// Link labels are navy and underlined, as links of the desktop's programs.
void StyleLink(QLabel& label) {
    // The palette and the font are changed on copies and set back, so only the text colour and the
    // underline differ from the label's own.
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label.setPalette(palette);
    QFont font = label.font();
    font.setUnderline(true);
    label.setFont(font);
    label.setCursor(Qt::PointingHandCursor);
}

} // namespace

TAboutForm::TAboutForm(QWidget* owner) : QDialog(owner) {
    setupUi(this);
    setFont(FormSansFont());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    Label1->setFont(FormSansFont(kFormFontPixels, true));
    // The picture is requested at the logo label's size and the dialog's device pixel ratio.
    Logo->setPixmap(ZorPicture().pixmap(Logo->size(), devicePixelRatioF()));
    Label2->setText(platform::ToQString(kAboutLine));
    InternetLabel->setText(platform::ToQString(kAboutWebText));
    EMailLabel->setText(platform::ToQString(kAboutMailText));
    StyleLink(*InternetLabel);
    StyleLink(*EMailLabel);
    // QLabel has no click signal, so the dialog watches both labels and eventFilter treats a
    // left-button release on one of them as its click.
    InternetLabel->installEventFilter(this);
    EMailLabel->installEventFilter(this);
    connect(OK, &QPushButton::clicked, this, &TAboutForm::OKClick);
}

void TAboutForm::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == InternetLabel) {
            InternetLabelClick();
            // Returning true consumes the release, so the label does not handle it any further.
            return true;
        }
        if (watched == EMailLabel) {
            EMailLabelClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::FormShow() {
    for (QLabel* link : {InternetLabel, EMailLabel}) {
        const QFont version = VersionLabel->font();
        QFont font = link->font();
        // A font sized in points reports a pixel size of -1, so the size is copied in whichever
        // unit the version label uses.
        if (version.pixelSize() > 0) {
            font.setPixelSize(version.pixelSize());
        } else {
            font.setPointSizeF(version.pointSizeF());
        }
        link->setFont(font);
    }
    // This runs at each show; an empty version text clears the form's placeholder rather than
    // keeping it.
    VersionLabel->setText(platform::ToQString(FVersionText));
}

void TAboutForm::OKClick() {
    accept();
}

void TAboutForm::InternetLabelClick() {
    platform::OpenDocument(std::string(kAboutWebTarget));
}

void TAboutForm::EMailLabelClick() {
    platform::OpenDocument(std::string(kAboutMailTarget));
}

} // namespace zor
