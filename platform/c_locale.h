// Numbers are read and written in the C locale whatever the user's locale.
// Qt's application object adopts the user's locale when it is created, so a
// window program calls UseCNumericLocale right after creating it, before any
// other thread starts.
#pragma once

namespace platform {

// Sets LC_NUMERIC of the process back to "C" (decimal point, no grouping).
void UseCNumericLocale();

} // namespace platform
