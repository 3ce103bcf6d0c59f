/*
 * Calls setlocale for the numeric category only; other categories keep the user's locale.
 */
#include "platform/c_locale.h"

#include <clocale>

namespace platform {

void UseCNumericLocale() {
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace platform
