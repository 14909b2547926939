#pragma once
// Reads the command line, loads and applies the profile, and sets the
// interval of the screenshot-and-quit timer.

#include <QString>
#include <QStringList>

enum class CommandLineOutcome {
    Run,    // go on to the event loop
    Quit,   // "-dump_default_language" was done: end with exit code 0
};

// Uses the process's own arguments and executable path.
CommandLineOutcome ProcessCommandLine();
// `arguments[0]` is the program itself and is not examined; the executable's
// folder is the base of "-profile=" names and of the default profile.
CommandLineOutcome ProcessCommandLine(const QStringList &arguments, const QString &executablePath);
