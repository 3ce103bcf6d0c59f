// program_pictures OUT.png: the pictures of ZOR and TORVIK side by side, one
// row each, at the sizes a desktop shows most (16 to 128 pixels), each
// drawn at its own size, saved as one PNG for the README
// (scripts/screenshots). Draws off screen: no display is needed.
#include "configurator/zor_picture.h"
#include "loader/torvik_picture.h"

#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QString>
#include <array>
#include <cstdio>

namespace {

constexpr std::array kSizes{16, 24, 32, 48, 64, 128};
constexpr int kLabelWidth = 80;
constexpr int kGap = 20;
constexpr int kCaptionHeight = 22;
constexpr int kLargest = kSizes.back();

int SheetWidth() {
    int width = kLabelWidth + kGap;
    for (const int size : kSizes) {
        width += size + kGap;
    }
    return width;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: program_pictures OUT.png\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    struct Row {
        const char* name;
        QIcon picture;
    };
    const std::array rows{Row{"ZOR", zor::ZorPicture()}, Row{"TORVIK", TorvikPicture()}};
    const int rowHeight = kLargest + kCaptionHeight + kGap;
    QImage sheet(SheetWidth(), kGap + rowHeight * static_cast<int>(rows.size()),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(240, 240, 240));
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    int top = kGap;
    for (const Row& row : rows) {
        const int baseline = top + kLargest; // the pictures' bottom edge
        painter.drawText(QRect(kGap, top, kLabelWidth, kLargest), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromLatin1(row.name));
        int left = kLabelWidth + kGap;
        for (const int size : kSizes) {
            painter.drawPixmap(left, baseline - size, row.picture.pixmap(QSize(size, size)));
            painter.drawText(QRect(left - kGap / 2, baseline + 4, size + kGap, kCaptionHeight - 4),
                             Qt::AlignHCenter | Qt::AlignTop, QString::number(size));
            left += size + kGap;
        }
        top += rowHeight;
    }
    painter.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "program_pictures: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
