// The settings of the wizard before any configuration file is read.
#pragma once

#include "loader/loader_settings.h"

// Caption tsCaption ("Firmware Update"), start page 1, highest line speed
// 230400 baud; every list, text, switch and number else empty, off or 0.
// FItem, FAutoConfirmation, FStartMessage, FSuccessMessage, FErrorMessage and
// FErrorNumberMessage keep what they hold (the window sets them once, when
// it is made).
void SetLoaderDefaults(TLoaderSettings& settings);
