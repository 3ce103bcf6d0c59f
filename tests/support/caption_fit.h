// Whether a window's texts fit their controls: a form's fixed geometry must
// hold every caption whole, also the texts a control shows only at times.
//
//   test_support::ExpectCaptionsFit(*form, {{form->CancelButton, {"Close", "Cancel"}}});
#pragma once

#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

namespace test_support {

// Texts a control shows at other times than now.
using OtherTexts = std::vector<std::pair<const QWidget*, std::vector<QString>>>;

// Every label of window fits its text as shown now (its size hint within
// its width, a line of its font within its height); every push button its
// caption (without the '&', with 4 pixels of room on each side). The texts
// of others are measured in their label or button the same way. A failure
// names the control and the text.
void ExpectCaptionsFit(const QWidget& window, const OtherTexts& others = {});

} // namespace test_support
