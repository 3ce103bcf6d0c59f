// TORVIK's picture: an arrow that goes down into a chip, on a green tile.
// It is the icon of the wizard's window.
#pragma once

#include <QIcon>

QIcon TorvikPicture();
