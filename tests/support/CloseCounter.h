#pragma once
// Keeps a window from closing and counts the attempts: closing the main
// window ends the application's event loop for good, which later waits of a
// test need. The close event is refused as well as filtered, or close() would
// take the filtered event as accepted and hide the window all the same.

#include <QEvent>
#include <QObject>

class CloseCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::Close) return false;
        ++count;
        event->ignore();
        return true;
    }
};
