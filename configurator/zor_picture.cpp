#include "configurator/zor_picture.h"

#include "library/program_picture.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace zor {
namespace {

const QColor kTile(28, 84, 160);
const QColor kDial(245, 245, 250);
const QColor kRedZone(230, 50, 40);
const QColor kNeedle(255, 196, 40);
const QColor kHub(40, 40, 50);

// The dial runs clockwise from lower left to lower right (degrees counter-
// clockwise from three o'clock, as QPainter counts them); its last part is
// the red zone.
constexpr double kDialStart = 225;
constexpr double kDialSweep = -270;
constexpr double kRedSweep = -60;
constexpr double kNeedleAngle = 55;

QPointF OnCircle(const QPointF& centre, double radius, double degrees) {
    const double radians = degrees * std::numbers::pi / 180;
    return centre + QPointF(radius * std::cos(radians), -radius * std::sin(radians));
}

void DrawRevCounter(QPainter& p, int size) {
    DrawPictureTile(p, size, kTile);
    const QPointF centre(size / 2.0, size * 0.56);
    // Small pictures give the dial more of the tile and a bolder line.
    const bool small = size < 32;
    const double radius = size * (small ? 0.36 : 0.33);
    const double width = small ? std::max(2.0, size * 0.12) : size * 0.1;
    const QRectF arc(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kDial, width, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(arc, static_cast<int>(kDialStart * 16),
              static_cast<int>((kDialSweep - kRedSweep) * 16));
    p.setPen(QPen(kRedZone, width, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(arc, static_cast<int>((kDialStart + kDialSweep - kRedSweep) * 16),
              static_cast<int>(kRedSweep * 16));

    // Scale marks inside the dial where there is room for them.
    if (size >= 48) {
        constexpr int kMarks = 10;
        p.setPen(QPen(kDial, PictureStroke(size, 1.0 / 48), Qt::SolidLine, Qt::FlatCap));
        for (int mark = 0; mark < kMarks; ++mark) {
            const double degrees = kDialStart + kDialSweep * mark / (kMarks - 1);
            const double outer = radius - width * 0.9;
            p.drawLine(OnCircle(centre, outer, degrees),
                       OnCircle(centre, outer - size * 0.05, degrees));
        }
    }

    // The needle: a line on small pictures, a tapered blade on large ones.
    const double length = radius - (size >= 48 ? width * 0.6 : 0);
    const QPointF tip = OnCircle(centre, length, kNeedleAngle);
    if (small) {
        p.setPen(QPen(kNeedle, PictureStroke(size, 0.11), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(centre, tip);
    } else {
        const double base = size * 0.05;
        p.setPen(QPen(kNeedle.darker(140), PictureStroke(size, 1.0 / 64)));
        p.setBrush(kNeedle);
        p.drawPolygon(QPolygonF({OnCircle(centre, base, kNeedleAngle + 90), tip,
                                 OnCircle(centre, base, kNeedleAngle - 90),
                                 OnCircle(centre, base * 1.6, kNeedleAngle + 180)}));
    }
    // A dark hub would vanish on the small tile: there it takes the
    // needle's colour.
    const double hub = std::max(1.5, size * 0.075);
    p.setPen(small ? QPen(Qt::NoPen) : QPen(kDial, PictureStroke(size, 1.0 / 64)));
    p.setBrush(small ? kNeedle : kHub);
    p.drawEllipse(centre, hub, hub);
}

} // namespace

QIcon ZorPicture() {
    return DrawProgramPicture(DrawRevCounter);
}

} // namespace zor
