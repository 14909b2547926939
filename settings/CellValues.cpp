#include "settings/CellValues.h"

#include "base/LensoraError.h"

#include <cmath>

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

// Numbers are read and written in C notation (ASCII digits, "-", "e") with
// only the decimal separator taken from the locale: Qt 6.4 cannot read back
// its own text of a negative number or an exponent in several locales (bidi
// marks in he_IL and ar_EG, "x10^" in sv_SE and fa_IR), so a value the
// calculator wrote would no longer open it.
namespace {

QLocale CNotation() {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return c;
}

}  // namespace

double StrToFloat(const QString &text, const QLocale &locale) {
    const QString separator = locale.decimalPoint();
    const bool foreignPoint = separator != QLatin1String(".") && text.contains(u'.');
    bool ok = false;
    const double value =
        foreignPoint ? 0 : CNotation().toDouble(QString(text).replace(separator, QStringLiteral(".")), &ok);
    if (!ok) throw LensoraError(QStringLiteral("\"%1\" is an invalid float").arg(text));
    return value;
}

QString FloatToStr(double value, const QLocale &locale) {
    const QLocale c = CNotation();
    QString text = c.toString(value, 'g', 15);
    // Within a 15-digit step of the largest double the rounded text lies
    // beyond it and would not read back; those values get the digits they need.
    bool readsBack = false;
    c.toDouble(text, &readsBack);
    if (!readsBack && std::isfinite(value)) text = c.toString(value, 'g', QLocale::FloatingPointShortest);
    return text.replace(u'.', locale.decimalPoint());
}
