#pragma once
// The application object. Its notify() is the general error handler: an
// exception that escapes any event handler ends that handler only; its text is
// written to standard error and shown in a message box, and the program goes on.

#include <QApplication>
#include <functional>

class LensoraApplication : public QApplication {
public:
    LensoraApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Reports an error that reached the top of a handler or of start-up.
    static void ReportError(const QString &text);
    // A file the program has written (a shot, a recording): an unattended run
    // prints its absolute path on standard output, one a line, so that a
    // script learns its files; nothing else goes there.
    static void ReportWrittenFile(const QString &absolutePath);
    // Writes an error that the program handles itself (a camera that went
    // away, which the view waits for) to standard error, for the record: no
    // box, and it does not count as a failure of an unattended run.
    static void LogError(const QString &text);
    // How many errors were reported so far: an unattended run that had any
    // ends with exit code 1.
    static int ReportedErrorCount();
    // Tests count from zero again.
    static void ResetReportedErrorCount();

    // Replaces the message box (tests, scripted runs); an empty function
    // restores it.
    static void SetErrorPresenter(std::function<void(const QString &)> presenter);
};

// Runs `handler`, sending any exception it raises to the general error handler;
// for code that runs outside an event (start-up) and for event handlers.
// Keeps Qt's own messages off standard error where they tell the user
// nothing: always the offscreen platform's "propagateSizeHints" and the
// missing XDG_RUNTIME_DIR; in an unattended run every warning, so that
// standard error holds the program's "Lensora: " lines only (Qt's critical
// messages then come as such lines too). Call before the application object
// is made.
void InstallQtMessageFilter();

void RunGuarded(const std::function<void()> &handler);

// A slot that reports its own exceptions through the general error handler.
// Every handler is connected through one of these: an exception must not
// unwind through Qt's frames, which are built without exception support and
// would skip their clean-ups.
template <typename Handler>
auto Guarded(Handler handler) {
    return [handler = std::move(handler)] { RunGuarded(handler); };
}

template <typename Object>
auto Guarded(Object *object, void (Object::*handler)()) {
    return [object, handler] { RunGuarded([object, handler] { (object->*handler)(); }); };
}
