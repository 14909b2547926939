#pragma once
// The short usage that "--help" prints.

#include <QString>

// Every option with one line, the exit codes, and where the default profile
// is (`profilePath`). Ends with a line break.
QString UsageText(const QString &profilePath);

// "Lensora <version>" and a line break, for "--version".
QString VersionText();
