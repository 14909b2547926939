#pragma once
// Writes a whole file or nothing: the bytes go to a temporary file in the same
// folder, which is then renamed over the target.

#include <QByteArray>
#include <QString>

// Raises LensoraError naming the file and the reason when any step fails.
void WriteFileAtomically(const QString &path, const QByteArray &bytes);
