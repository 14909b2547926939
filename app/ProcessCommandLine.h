#pragma once
// Reads the command line, loads and applies the profile, and sets the
// interval of the screenshot-and-quit timer.

#include <QString>
#include <QStringList>

enum class CommandLineOutcome {
    Run,          // go on to the event loop
    Quit,         // the dump or the device list was done: end with exit code 0
    QuitFailed,   // the dump or the device list failed (reported): end with exit code 1
};

// `arguments[0]` is the program itself and is not examined; the arguments are
// the process's own, as the system gave them, before the GUI library saw them.
// "-profile=" names and the default profile live in the profile folder:
// beside the executable, or the per-user configuration folder when the
// program's folder is read-only.
CommandLineOutcome ProcessCommandLine(const QStringList &arguments, const QString &executablePath);
