// A window program made for the tests of RunWindowProgram: its window
// prints the start arguments it got, one per line in hexadecimal, and closes
// itself. Started with "throw" as its first argument, a handler of the
// window throws first; with "modal", the window opens a Qt message box and
// waits in it (printing "modal" when it is open and "modal closed" when it
// has closed), and closes only when something else closes it; with
// "refuse", the window prints "open" and asks before it closes, refusing
// (and printing "refused") when the question is cancelled, as an editor with
// unsaved changes does; with "picture", a box without an owner prints the
// sizes of its window icon ("picture: 16 24 ...") before the window closes.
// Message boxes
// shown through platform's service are printed instead of shown.
#include "library/program_picture.h"
#include "library/window_program.h"
#include "platform/message_box.h"
#include "platform/string_table.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

constexpr platform::StringTableEntry kEntries[] = {{1, "Probe"}};
constexpr platform::StringTable kStrings{kEntries, 2};

void Print(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class PrintedBoxes : public platform::MessageBoxService {
public:
    platform::MessageAnswer Show(const platform::MessageBoxRequest& request) override {
        std::printf("box: %s\n", request.text.c_str());
        std::fflush(stdout);
        return platform::DismissAnswer(request.buttons);
    }
};

class ProbeWindow : public QWidget {
    Q_OBJECT

public:
    explicit ProbeWindow(TStartArguments start) {
        for (const std::string& argument : start.argv) {
            for (const char c : argument) {
                std::printf("%02x", static_cast<unsigned char>(c));
            }
            std::printf("\n");
        }
        std::fflush(stdout);
        const std::string mode = start.argv.size() > 1 ? start.argv[1] : std::string();
        if (mode == "refuse") {
            refuse_ = true;
            QTimer::singleShot(0, [] { Print("open"); });
            return;
        }
        if (mode == "modal") {
            QTimer::singleShot(0, this, [this] {
                QMessageBox box(QMessageBox::Warning, "Probe", "waiting", QMessageBox::Ok, this);
                QTimer::singleShot(0, [] { Print("modal"); });
                box.exec();
                Print("modal closed");
            });
            return;
        }
        if (mode == "picture") {
            QMessageBox box(QMessageBox::Information, "Probe", "picture");
            std::string sizes = "picture:";
            for (const QSize& size : box.windowIcon().availableSizes()) {
                sizes += ' ';
                sizes += std::to_string(size.width());
            }
            Print(sizes.c_str());
        }
        QTimer::singleShot(0, this, [mode] {
            if (mode == "throw") {
                throw std::runtime_error("probe failure");
            }
        });
        QTimer::singleShot(0, this, [this] { close(); });
    }

signals:
    void WindowClosed();

protected:
    void closeEvent(QCloseEvent* event) override {
        if (refuse_ && platform::ShowMessageBox({"save?", "Probe", platform::MessageIcon::Question,
                                                 platform::MessageButtons::YesNoCancel}) ==
                           platform::MessageAnswer::Cancel) {
            Print("refused");
            event->ignore();
            return;
        }
        event->accept();
        emit WindowClosed();
    }

private:
    bool refuse_ = false;
};

QIcon ProbePicture() {
    return DrawProgramPicture(
        [](QPainter& painter, int size) { DrawPictureTile(painter, size, QColor(128, 0, 128)); });
}

} // namespace

int main(int argc, char** argv) {
    PrintedBoxes boxes;
    platform::SetMessageBoxService(&boxes);
    return RunWindowProgram<ProbeWindow>(
        argc, argv, {&kStrings, 1, "probe: no display\n", [] { return 7; }, ProbePicture});
}

#include "window_program_probe.moc"
