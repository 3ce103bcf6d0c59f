// The picture of a window program (TORVIK, ZOR): its window icon, and what
// ZOR's about box shows. It is drawn in code for each size a desktop asks
// for (title bar, task bar, switcher, launcher, file manager), every size
// for itself, so that the small ones stay crisp and simple instead of being
// scaled down from a large one.
#pragma once

#include <QColor>
#include <QIcon>
#include <array>
#include <functional>

class QPainter;

inline constexpr std::array<int, 7> kProgramPictureSizes{16, 24, 32, 48, 64, 128, 256};

// Paints the picture into a transparent square of size x size pixels.
using PictureDrawing = std::function<void(QPainter& painter, int size)>;

// The picture drawn once for each of kProgramPictureSizes, antialiased.
QIcon DrawProgramPicture(const PictureDrawing& draw);

// The rounded square, shaded in colour from light at the top to dark at the
// bottom, that a program's picture stands on.
void DrawPictureTile(QPainter& painter, int size, const QColor& colour);

// A line width of fraction of the picture's size, at least one pixel.
double PictureStroke(int size, double fraction);
