#pragma once
// Widget-free pieces of the command line and of the "-parameters=" overrides.

#include <QChar>
#include <QString>
#include <QStringList>

// `argument` without its first key.size() characters; empty when the argument
// is no longer than the key.
QString OptionValue(const QString &key, const QString &argument);

// Splits `text` at `separator`, CR and LF. A ' or " opens a quoted stretch up to
// the next same quote (a doubled quote does not end it) inside which nothing
// separates; quotes stay in the text. A quote character given as separator does
// not separate. Empty pieces are dropped; blanks are kept.
QStringList SplitDelimited(const QString &text, QChar separator);

// Applies "row<value separator>value" items separated by `pairSeparator` to
// `values` (line r = row r). Items without exactly two parts, and rows that are
// 0, not integers or beyond the list, are skipped; later items win.
void ApplyOverrides(QStringList &values, const QString &text, QChar pairSeparator,
                    QChar valueSeparator);
