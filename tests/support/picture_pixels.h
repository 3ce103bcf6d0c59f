// What a window shows as its icon or in a picture label, as pixels, so that
// two pictures compare as a user sees them.
//
//   const QImage shown = test_support::IconPixels(window.windowIcon(), 32);
//   EXPECT_GT(test_support::CoveredShare(shown), 0.5);
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <cstdlib>

namespace test_support {

// A pixmap's pixels in one format.
inline QImage Pixels(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// An icon's picture at size x size pixels, as a screen without scaling
// shows it.
inline QImage IconPixels(const QIcon& icon, int size) {
    return Pixels(icon.pixmap(QSize(size, size), 1.0));
}

// The share of a picture's pixels that are not transparent (0 for an empty
// or null picture).
inline double CoveredShare(const QImage& image) {
    if (image.isNull()) {
        return 0;
    }
    int covered = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            covered += qAlpha(image.pixel(x, y)) != 0 ? 1 : 0;
        }
    }
    return static_cast<double>(covered) / (image.width() * image.height());
}

// The share of the pixels of two pictures of one size whose colours differ
// clearly (by more than a quarter of the range in a channel or in opacity).
inline double DifferentShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) {
        return 1;
    }
    constexpr int kClearly = 64;
    int different = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            different += std::abs(qRed(p) - qRed(q)) > kClearly ||
                                 std::abs(qGreen(p) - qGreen(q)) > kClearly ||
                                 std::abs(qBlue(p) - qBlue(q)) > kClearly ||
                                 std::abs(qAlpha(p) - qAlpha(q)) > kClearly
                             ? 1
                             : 0;
        }
    }
    return static_cast<double>(different) / (a.width() * a.height());
}

} // namespace test_support
