/*
 * Renders a program picture separately at each fixed icon size into a transparent image and
 * collects the results in one QIcon. The helpers draw the shaded rounded tile and give line widths
 * scaled to the size.
 */
#include "library/program_picture.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

QIcon DrawProgramPicture(const PictureDrawing& draw) {
    QIcon icon;
    for (const int size : kProgramPictureSizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, size);
        // The painter must end before the image is turned into a pixmap.
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

void DrawPictureTile(QPainter& painter, int size, const QColor& colour) {
    // A small picture fills its square: every pixel counts there. A large
    // one keeps a margin, as the desktop's other pictures do.
    const double margin = size >= 48 ? std::round(size / 32.0) : 0.0;
    // The pen width is size/48, at least 1 pixel (about 5.3 at 256). The tile is inset by half of
    // it so the stroke stays inside the margin, which is 2 at size 48 and 0 below.
    const double edge = PictureStroke(size, 1.0 / 48);
    const QRectF tile = QRectF(margin, margin, size - 2 * margin, size - 2 * margin)
                            .adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2);
    const double radius = size * 0.18;
    QLinearGradient shade(tile.topLeft(), tile.bottomLeft());
    shade.setColorAt(0, colour.lighter(135));
    shade.setColorAt(1, colour.darker(125));
    // save and restore keep this pen and brush out of the caller's later drawing.
    painter.save();
    painter.setPen(QPen(colour.darker(170), edge));
    painter.setBrush(shade);
    painter.drawRoundedRect(tile, radius, radius);
    painter.restore();
}

double PictureStroke(int size, double fraction) {
    return std::max(1.0, size * fraction);
}
