// screen_grab OUT.png [TIMEOUT_MS [DELAY_MS]]: waits until a window stands
// on the (otherwise empty) screen of the display and saves the screen's
// picture cropped to what is not the black of the empty screen. With
// DELAY_MS it first lets that long pass, for a window that is to be taken
// in a later state than its first. Made for an Xvfb
// display without a window manager, where a program's window is the only
// thing drawn (scripts/screenshots).
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// The smallest rectangle that holds every pixel that is not black, the
// colour of an empty Xvfb screen.
QRect Drawn(const QImage& image) {
    const QRgb background = qRgb(0, 0, 0);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: screen_grab OUT.png [TIMEOUT_MS [DELAY_MS]]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const int timeoutMs = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int delayMs = argc > 3 ? std::atoi(argv[3]) : 0;
    if (delayMs > 0) {
        QThread::msleep(static_cast<unsigned long>(delayMs));
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    QImage previous;
    while (std::chrono::steady_clock::now() < end) {
        QThread::msleep(300);
        app.processEvents();
        const QImage shot =
            app.primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        const QRect drawn = Drawn(shot);
        // The same picture twice in a row: the window has finished drawing.
        if (drawn.width() >= 50 && drawn.height() >= 50 && shot == previous) {
            if (!shot.copy(drawn).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
                std::fprintf(stderr, "screen_grab: cannot write %s\n", argv[1]);
                return 1;
            }
            std::printf("%s: %dx%d at %d,%d\n", argv[1], drawn.width(), drawn.height(), drawn.x(),
                        drawn.y());
            return 0;
        }
        previous = shot;
    }
    std::fprintf(stderr, "screen_grab: no window appeared within %d ms\n", timeoutMs);
    return 1;
}
