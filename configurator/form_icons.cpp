/*
 * Paints the command pictures with QPainter onto transparent kImageSize-square images, one drawing
 * per TImageIndex slot, and derives a greyed copy of the set pixel by pixel. CommandIcon pairs the
 * picture at one index from both lists as the Normal and Disabled modes of a QIcon, so the
 * disabled list has to come from DisabledLook on the DrawImageList result for the two looks to
 * match.
 */
#include "configurator/form_icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <functional>

namespace zor {
namespace {

const QColor kOutline(40, 40, 40);

QPixmap Draw(const std::function<void(QPainter&)>& paint) {
    QImage image(kImageSize, kImageSize, QImage::Format_ARGB32_Premultiplied);
    // Unpainted pixels stay transparent, and DisabledLook skips them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    // Painting is ended before the image is converted.
    painter.end();
    return QPixmap::fromImage(image);
}

// A chip with its legs, and an arrow into it (programming) or out of it
// (reading).
void DrawChip(QPainter& p) {
    p.setPen(kOutline);
    // Legs at x 6, 8, 10 and 12, in rows 6 to 7 above the body and 14 to 15 below it.
    for (int x = 6; x <= 13; x += 2) {
        p.drawLine(x, 6, x, 7);
        p.drawLine(x, 14, x, 15);
    }
    p.fillRect(5, 8, 10, 6, QColor(60, 60, 70));
    // With a one-pixel pen, drawRect(5, 8, 9, 5) outlines pixels 5 to 14 by 8 to 13, the same area
    // the 10 by 6 fill covers.
    p.drawRect(5, 8, 9, 5);
}

void DrawDownArrow(QPainter& p, const QColor& colour, int top) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(2, top, 3, 4);
    // With top 0 the shaft covers x 2 to 4 in rows 0 to 3, and the head's base in row 4 narrows to
    // its tip at (3, 8).
    p.drawPolygon(QPolygon({QPoint(0, top + 4), QPoint(7, top + 4), QPoint(3, top + 8)}));
}

void DrawUpArrow(QPainter& p, const QColor& colour, int top) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygon({QPoint(3, top), QPoint(0, top + 4), QPoint(7, top + 4)}));
    p.drawRect(2, top + 4, 3, 4);
}

// One to three bars of rising height: the detail level.
void DrawBars(QPainter& p, int filled) {
    for (int bar = 0; bar < 3; ++bar) {
        // Heights 5, 9 and 13 at x 1, 6 and 11, each bar ending in row 14; bar 2 starts in row 2.
        const int height = 5 + bar * 4;
        const QRect rect(1 + bar * 5, 15 - height, 4, height);
        p.fillRect(rect, bar < filled ? QColor(30, 110, 200) : QColor(215, 215, 215));
        p.setPen(kOutline);
        // The outline is shrunk by one pixel so it covers the filled rectangle and not one pixel
        // beyond it.
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void DrawPage(QPainter& p) {
    p.setPen(kOutline);
    p.setBrush(Qt::white);
    p.drawPolygon(
        QPolygon({QPoint(3, 1), QPoint(9, 1), QPoint(13, 5), QPoint(13, 14), QPoint(3, 14)}));
    // The folded corner of the page.
    p.drawPolyline(QPolygon({QPoint(9, 1), QPoint(9, 5), QPoint(13, 5)}));
}

void DrawFolder(QPainter& p) {
    p.setPen(kOutline);
    p.setBrush(QColor(230, 190, 60));
    p.drawPolygon(QPolygon(
        {QPoint(1, 3), QPoint(6, 3), QPoint(7, 5), QPoint(13, 5), QPoint(13, 13), QPoint(1, 13)}));
    p.setBrush(QColor(250, 220, 110));
    p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
}

void DrawDisk(QPainter& p) {
    p.setPen(kOutline);
    p.setBrush(QColor(40, 80, 170));
    p.drawRect(1, 1, 13, 13);
    p.fillRect(4, 2, 8, 5, Qt::white);
    p.fillRect(9, 3, 2, 3, QColor(40, 80, 170));
    p.fillRect(4, 9, 8, 5, QColor(200, 200, 210));
}

} // namespace

TImageList DrawImageList() {
    TImageList images;
    images[kProgramImage] = Draw([](QPainter& p) {
        DrawChip(p);
        DrawDownArrow(p, QColor(200, 40, 40), 0);
    });
    images[kReadImage] = Draw([](QPainter& p) {
        DrawChip(p);
        DrawUpArrow(p, QColor(30, 150, 60), 0);
    });
    images[kNoviceImage] = Draw([](QPainter& p) { DrawBars(p, 1); });
    images[kAdvancedImage] = Draw([](QPainter& p) { DrawBars(p, 2); });
    images[kExpertImage] = Draw([](QPainter& p) { DrawBars(p, 3); });
    images[kNewImage] = Draw(DrawPage);
    images[kOpenImage] = Draw(DrawFolder);
    images[kSaveImage] = Draw(DrawDisk);
    return images;
}

TImageList DisabledLook(const TImageList& images) {
    TImageList disabled;
    for (std::size_t i = 0; i < images.size(); ++i) {
        QImage image = images[i].toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                // Transparent pixels are left alone so the background stays see-through.
                if (colour.alpha() == 0) {
                    continue;
                }
                // Dark parts grey, light parts lighter grey: the shape stays
                // readable without colour.
                const int grey = 128 + qGray(colour.rgb()) / 3;
                image.setPixelColor(x, y, QColor(grey, grey, grey, colour.alpha()));
            }
        }
        disabled[i] = QPixmap::fromImage(image);
    }
    return disabled;
}

QIcon CommandIcon(const TImageList& images, const TImageList& disabledImages, TImageIndex index) {
    QIcon icon;
    icon.addPixmap(images[static_cast<std::size_t>(index)], QIcon::Normal);
    icon.addPixmap(disabledImages[static_cast<std::size_t>(index)], QIcon::Disabled);
    return icon;
}

} // namespace zor
