/*
 * Paints the icon through DrawProgramPicture: a green tile, a dark chip with light legs on its
 * left and right, and a white arrow pointing down into it. The detail follows the size: two to
 * four legs, an outline on the chip from 32 pixels and a mark from 48, with edges rounded to whole
 * pixels.
 */
#include "loader/torvik_picture.h"

#include "library/program_picture.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace {

const QColor kTile(34, 122, 78);
const QColor kChip(42, 42, 52);
const QColor kLegs(210, 210, 220);
const QColor kArrow(250, 250, 250);

// Whole pixels on the small pictures keep the chip's edges sharp.
double Pixel(double value) {
    return std::round(value);
}

void DrawChipAndArrow(QPainter& p, int size) {
    DrawPictureTile(p, size, kTile);
    const double s = size;

    // The chip, its legs on the left and the right.
    const double left = Pixel(s * 0.27);
    const double top = Pixel(s * 0.52);
    // At size 32 the left edge is 9 and the top 17, so the chip is 14 wide and 11 high (its bottom
    // is round(28.16) = 28).
    const QRectF chip(left, top, s - 2 * left, Pixel(s * 0.88) - top);
    // Under 24 pixels two legs, under 48 three, else four.
    const int legs = size < 24 ? 2 : size < 48 ? 3 : 4;
    const double legLength = Pixel(s * 0.12);
    const double legWidth = std::max(1.0, Pixel(s * 0.06));
    const double pitch = chip.height() / legs;
    p.setPen(Qt::NoPen);
    p.setBrush(kLegs);
    for (int leg = 0; leg < legs; ++leg) {
        // Each leg is centred in its own equal slice of the chip's height; at 32 pixels the three
        // slices are about 3.7 high.
        const double y = Pixel(chip.top() + pitch * (leg + 0.5) - legWidth / 2);
        p.drawRect(QRectF(chip.left() - legLength, y, legLength, legWidth));
        p.drawRect(QRectF(chip.right(), y, legLength, legWidth));
    }
    p.setBrush(kChip);
    if (size >= 32) {
        const double edge = PictureStroke(size, 1.0 / 64);
        p.setPen(QPen(kChip.lighter(220), edge));
        const double corner = s * 0.03;
        // Insetting by half the stroke keeps the outline inside the chip's rectangle.
        p.drawRoundedRect(chip.adjusted(edge / 2, edge / 2, -edge / 2, -edge / 2), corner, corner);
        // The mark beside the first leg, where it is more than a blur.
        if (size >= 48) {
            const double mark = s * 0.035;
            p.setPen(Qt::NoPen);
            p.setBrush(kChip.lighter(260));
            p.drawEllipse(chip.topLeft() + QPointF(s * 0.08, chip.height() - s * 0.08), mark, mark);
        }
    } else {
        p.drawRect(chip);
    }

    // The arrow down into the chip: what is loaded goes into it.
    const double middle = s / 2;
    const double shaft = std::max(2.0, Pixel(s * 0.16));
    const double headTop = Pixel(s * 0.28);
    const double headHalf = Pixel(s * 0.24);
    // From 32 pixels the tip reaches 4% of the size into the chip; on smaller pictures it stops at
    // the chip's top edge.
    const double tip = chip.top() + (size >= 32 ? s * 0.04 : 0);
    QPolygonF arrow({QPointF(middle - shaft / 2, Pixel(s * 0.08)),
                     QPointF(middle + shaft / 2, Pixel(s * 0.08)),
                     QPointF(middle + shaft / 2, headTop), QPointF(middle + headHalf, headTop),
                     QPointF(middle, tip), QPointF(middle - headHalf, headTop),
                     QPointF(middle - shaft / 2, headTop)});
    // Only pictures of 32 pixels or more get the dark outline; the miter join keeps the head's
    // points sharp.
    p.setPen(size >= 32 ? QPen(kTile.darker(200), PictureStroke(size, 1.0 / 48), Qt::SolidLine,
                               Qt::SquareCap, Qt::MiterJoin)
                        : QPen(Qt::NoPen));
    p.setBrush(kArrow);
    p.drawPolygon(arrow);
}

} // namespace

QIcon TorvikPicture() {
    return DrawProgramPicture(DrawChipAndArrow);
}
