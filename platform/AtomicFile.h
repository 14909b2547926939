#pragma once
// Writes a whole file or nothing: the bytes go to a temporary file in the same
// folder, which is then renamed over the target.

#include <QByteArray>
#include <QString>

// Raises LensoraError naming the file and the reason when any step fails.
void WriteFileAtomically(const QString &path, const QByteArray &bytes);

// The same, but when the folder refuses the temporary file (no right to make
// files there) an existing file that may be written is overwritten in place;
// an interrupted write then leaves it incomplete.
void WriteFileReplacing(const QString &path, const QByteArray &bytes);
