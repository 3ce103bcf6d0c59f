// When a window's show and close handlers run, from its showEvent and
// closeEvent. The show handler (FormShow) runs once, on the first show the
// program asked for (not one the window system sends on its own, such as
// restoring from an icon). A close request first asks the window's close
// query (FormCloseQuery), which may refuse; once allowed, the close handler
// (FormClose) runs once, and a later request (a run that ends after the
// window was closed may ask again) is accepted without asking.
#pragma once

#include <QCloseEvent>
#include <QShowEvent>
#include <utility>

class TFormEvents {
public:
    // True for the first show that the program asked for, false after it.
    bool FirstShow(const QShowEvent& event) {
        if (FShown || event.spontaneous()) {
            return false;
        }
        FShown = true;
        return true;
    }

    // Answers a close request. Returns true when the form has just closed
    // (query agreed, close handler run): the window then says it has closed.
    template <class Query, class Close>
    bool CloseRequested(QCloseEvent& event, Query&& query, Close&& close) {
        if (FClosed) {
            event.accept();
            return false;
        }
        if (!std::forward<Query>(query)()) {
            event.ignore();
            return false;
        }
        FClosed = true;
        std::forward<Close>(close)();
        event.accept();
        return true;
    }

    // The close handler has run.
    bool Closed() const { return FClosed; }

private:
    bool FShown = false;
    bool FClosed = false;
};
