#pragma once
// Reads the command line, loads and applies the profile, and sets the
// interval of the screenshot-and-quit timer.

#include <QString>
#include <QStringList>

enum class CommandLineOutcome {
    Run,    // go on to the event loop
    Quit,         // "-dump_default_language" was done: end with exit code 0
    QuitFailed,   // the dump could not be written (reported): end with exit code 1
};

// Uses the process's own arguments and executable path.
CommandLineOutcome ProcessCommandLine();
// `arguments[0]` is the program itself and is not examined. "-profile=" names
// and the default profile live in the profile folder: beside the executable,
// or the per-user configuration folder when the program's folder is read-only.
CommandLineOutcome ProcessCommandLine(const QStringList &arguments, const QString &executablePath);
