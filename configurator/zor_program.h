// ZOR as a window program: its string table, title, picture, the line it
// says without a display and its exit code, which is always 1.
#pragma once

#include "library/window_program.h"

namespace zor {

const TWindowProgram& ZorWindowProgram();

} // namespace zor
