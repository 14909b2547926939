#pragma once
// Texts of the settings grid's value cells that the choosers read and write:
// colour texts (RRGGBB) and floating-point numbers with the locale's decimal separator.

#include <QColor>
#include <QLocale>
#include <QString>

// True when every character of `text`, upper-cased, is 0-9 or A-F; true for
// the empty text, so callers check the length of six first.
bool IsColorText(const QString &text);
// A colour text proper: six such characters once blanks at both ends are
// removed ("FF8000", " ff8000 ", also "100000").
bool HoldsColorText(const QString &text);
// The colour of a colour text, red from characters 1-2, green 3-4, blue 5-6;
// a pair that is missing or not hexadecimal counts as 0.
QColor ColorFromText(const QString &text);
// Six upper-case hexadecimal digits RRGGBB.
QString ColorToText(const QColor &colour);

// The text read as a floating-point number with the locale's decimal separator
// (no group separators); raises LensoraError "\"<text>\" is an invalid float".
double StrToFloat(const QString &text, const QLocale &locale = QLocale());
// General format with up to 15 significant digits and the locale's decimal
// separator, without group separators.
QString FloatToStr(double value, const QLocale &locale = QLocale());
