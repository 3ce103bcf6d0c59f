/*
 * Resets the settings by building a fresh default value, moving across the six fields the window
 * sets once, and moving the result back; every other field returns to its default.
 */
#include "loader/loader_defaults.h"

#include "forms/torvik_strings.h"
#include "platform/string_table.h"

void SetLoaderDefaults(TLoaderSettings& s) {
    TLoaderSettings fresh;
    fresh.FCaption = platform::LoadStr(forms::tsCaption);
    fresh.FStartPage = 1;
    fresh.FBaudrate = 230400;
    fresh.FItem = std::move(s.FItem);
    fresh.FAutoConfirmation = s.FAutoConfirmation;
    fresh.FStartMessage = std::move(s.FStartMessage);
    fresh.FSuccessMessage = std::move(s.FSuccessMessage);
    fresh.FErrorMessage = std::move(s.FErrorMessage);
    fresh.FErrorNumberMessage = std::move(s.FErrorNumberMessage);
    s = std::move(fresh);
}
