#pragma once
// The one integer syntax of the program (parameter values, override row numbers,
// "-screenshot=", profile counters, key codes):
//   [blanks or tabs] [+|-] digits
// where digits are decimal, or hexadecimal after "$", "x", "X", "0x", "0X",
// binary after "%", octal after "&". Nothing may follow the digits and a text of
// 256 characters or more never converts.
// Decimal values must lie in the signed range; hexadecimal, binary and octal
// digits may fill the whole width and are read as that bit pattern, so
// "$F4B88286" is -189234554 and "$FFFFFFFF" is -1.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

std::optional<std::int32_t> TryStrToInt(QStringView text);
std::optional<std::int64_t> TryStrToInt64(QStringView text);

// As above, but a text that does not convert raises LensoraError
// "\"<text>\" is an invalid integer".
std::int32_t StrToInt(const QString &text);
std::int64_t StrToInt64(const QString &text);

QString InvalidIntegerText(const QString &text);
