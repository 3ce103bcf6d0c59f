// The wizard's two fonts: the forms' sans font (library/form_fonts.h) for
// the form, and its bold step font for the large instruction and result
// lines. Their sizes keep every caption of the form whole at the form's
// fixed geometry (the step font's line fits the 20-pixel line of page
// "Start2").
#pragma once

#include "library/form_fonts.h"

class TMainForm;

inline constexpr int kWizardFontPixels = kFormFontPixels;
inline constexpr int kWizardStepFontPixels = 17;

// Sets the form's font and the step font of its step labels (Label3 to
// Label7, ConfirmLabel, StatusLabel).
void ApplyWizardFonts(TMainForm& form);
