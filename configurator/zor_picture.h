// ZOR's picture: a rev counter, its needle near the red zone, on a blue
// tile. It is the icon of ZOR's windows and the picture of its about box.
#pragma once

#include <QIcon>

namespace zor {

QIcon ZorPicture();

} // namespace zor
