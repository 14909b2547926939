#pragma once
// The language text: a list of lines cut into sections at every line equal to
// its first line. Section 1 holds the messages, 2 the grid labels, 3 and 4 the
// captions of the main and the settings window, 5 lines nobody reads.
// Nothing here touches a widget.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// The first line of every built-in text and of the dump: two backslashes,
// eighteen equals signs, two backslashes.
inline constexpr QStringView kSeparatorLine = u"\\\\==================\\\\";

// Lines of the built-in English text; a language file must have exactly these.
inline constexpr int kLanguageTextLineCount = 147;

// A language file larger than this is refused like one with the wrong number
// of lines, without being read whole. The built-in texts are under 8 KiB.
inline constexpr qint64 kMaxLanguageFileBytes = 1024 * 1024;

// Section n (1-based) of `lines`. The boundary is the first line, compared
// byte for byte; the first line itself opens section 1. Empty when n < 1, when
// `lines` is empty or when it has fewer than n sections.
QStringList ExtractSection(const QStringList &lines, int n);

// From the last line to the first: a line that contains `separator` and is not
// equal to it becomes `separator` (a byte-order mark or trailing blanks on a
// separator line do no harm). The number of lines stays the same.
void NormalizeSeparatorLines(QStringList &lines, QStringView separator);

// The lines of a language file's bytes. Lines end with CR LF, LF or CR; a break
// after the last line adds no line; empty lines count. The bytes are decoded as
// UTF-8 as they stand, and a byte-order mark at the very start is dropped.
// A byte that is no part of valid UTF-8 (a file in another encoding) is kept
// as the code point U+DC00 plus the byte, a lone surrogate that no valid
// UTF-8 gives, so LanguageDumpBytes writes it back unchanged.
QStringList SplitLanguageLines(const QByteArray &bytes);

// A line as the windows show it: every kept byte as U+FFFD.
QString LanguageLineForDisplay(const QString &line);
QStringList LanguageLinesForDisplay(const QStringList &lines);

// The lines of the file at `path` (the caller has checked that it exists).
// A file larger than kMaxLanguageFileBytes gives no lines, so the line-count
// check refuses it. Raises LensoraError naming the file and the reason when the
// file cannot be opened or read.
QStringList ReadLanguageFile(const QString &path);

// The built-in text of a language code, compared exactly: "Eng", "Fre" or
// "Rus". Any other name gives the empty list; the caller picks the fallback.
QStringList BuiltInLanguageText(QStringView code);

// The bytes of a dump file: every line followed by CR LF, the last one
// included; UTF-8 without a byte-order mark, kept bytes as they were read.
QByteArray LanguageDumpBytes(const QStringList &lines);
