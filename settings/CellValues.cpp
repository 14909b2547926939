#include "settings/CellValues.h"

#include "app/LensoraError.h"

namespace {

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// A pair of hexadecimal digits at `at`; 0 when missing or not hexadecimal.
int HexPair(const QString &text, qsizetype at) {
    if (at + 1 >= text.size()) return 0;
    const int high = HexDigit(text[at]);
    const int low = HexDigit(text[at + 1]);
    return high < 0 || low < 0 ? 0 : high * 16 + low;
}

}  // namespace

bool IsColorText(const QString &text) {
    for (const QChar c : text)
        if (HexDigit(c) < 0) return false;
    return true;
}

bool HoldsColorText(const QString &text) {
    const QString trimmed = text.trimmed();
    return trimmed.size() == 6 && IsColorText(trimmed);
}

QColor ColorFromText(const QString &text) {
    const QString digits = text.trimmed();
    return QColor(HexPair(digits, 0), HexPair(digits, 2), HexPair(digits, 4));
}

QString ColorToText(const QColor &colour) {
    // Colours that name a role (palette colours) are plain RGB in Qt; toRgb()
    // turns the other specs (HSV, CMYK) into the values written.
    const QColor rgb = colour.toRgb();
    return QStringLiteral("%1%2%3")
        .arg(rgb.red(), 2, 16, QLatin1Char('0'))
        .arg(rgb.green(), 2, 16, QLatin1Char('0'))
        .arg(rgb.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

double StrToFloat(const QString &text, const QLocale &locale) {
    QLocale strict = locale;
    strict.setNumberOptions(strict.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = strict.toDouble(text, &ok);
    if (!ok) throw LensoraError(QStringLiteral("\"%1\" is an invalid float").arg(text));
    return value;
}

QString FloatToStr(double value, const QLocale &locale) {
    QLocale plain = locale;
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(value, 'g', 15);
}
