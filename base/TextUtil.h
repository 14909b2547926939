#pragma once
// Small text helpers shared by every subsystem.

#include <QString>
#include <QStringView>

// Lower-cases the ASCII letters A..Z only; every other character stays.
QString AsciiLowerCase(QStringView text);

// The path with its extension (from the last "." after the last "/") replaced
// by `extension`; a path without one gets `extension` appended.
QString ChangeFileExt(const QString &path, const QString &extension);

// The extension of a path as above, dot included, or the empty text.
QString ExtractFileExt(const QString &path);

// A message of the message table formatted with one text argument: "%%"
// becomes "%", the first "%s" becomes `argument` (inserted as it is), and
// every other "%" sequence (a second "%s", "%d", a lone "%") stays as written.
QString FormatMessageText(QString format, const QString &argument);
