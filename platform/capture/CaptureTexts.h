#pragma once
// The messages of a camera that does not start or whose stream fails, the
// same whichever back end runs it.

#include <QString>

// A start that failed: "The video device "X" could not be opened: <reason>".
QString CannotOpenText(const QString &device, const QString &reason);
// A start that took longer than its bound.
QString DidNotStartText(const QString &device);
// A running stream's error, in the framework's own words.
QString StreamFailedText(const QString &device, const QString &reason);
