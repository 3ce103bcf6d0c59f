// ZOR's about box "Info": the program's picture (zor_picture.h), name and
// version, a line about the program and two links (a web page and a mail
// address) that open in the desktop's programs. The version text comes from
// the version file that the main window read at its start; the line and the
// links from the build's configuration (about_texts.h). The box is made for
// each showing and run modally over the main window.
#pragma once

#include "ui_zor_about_box.h"

#include <QDialog>
#include <string>

namespace zor {

class TAboutForm : public QDialog, private Ui::TAboutForm {
    Q_OBJECT

public:
    explicit TAboutForm(QWidget* owner = nullptr);
    ~TAboutForm() override = default;
    TAboutForm(const TAboutForm&) = delete;
    TAboutForm& operator=(const TAboutForm&) = delete;

    // The text the version line shows once the box is shown (also an empty
    // one, which replaces the form's "Version ").
    void SetVersionText(std::string text) { FVersionText = std::move(text); }
    const std::string& VersionText() const { return FVersionText; }

    // The handlers of the form.
    void FormShow();
    void OKClick();
    void InternetLabelClick();
    void EMailLabelClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::string FVersionText;
};

} // namespace zor
