/*
 * Turns text into 32-bit or 64-bit signed integers with one left-to-right scan shared by both
 * widths. The Try functions report failure as an empty optional, and the StrToInt pair build on
 * them and throw instead. Digits gather in an unsigned magnitude, and the sign is applied only at
 * the end.
 */
#include "base/IntegerSyntax.h"

#include "base/LensoraError.h"

#include <limits>

namespace {

constexpr qsizetype kMaxTextLength = 255;

// Accepts hexadecimal digits whatever the base, so the caller must still compare the result with
// its own base; -1 marks any other character.
int DigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Reads the text as an unsigned magnitude of at most `bits` bits (decimal:
// bounded by `decimalLimit`), then applies the sign.
template <typename Signed, typename Unsigned>
std::optional<Signed> Convert(QStringView text) {
    if (text.size() > kMaxTextLength) return std::nullopt;
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    unsigned base = 10;
    if (i < text.size()) {
        const QChar c = text[i];
        if (c == u'$' || c == u'x' || c == u'X') {
            base = 16;
            ++i;
        } else if (c == u'0' && i + 1 < text.size() && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
            base = 16;
            i += 2;
        } else if (c == u'%') {
            base = 2;
            ++i;
        } else if (c == u'&') {
            base = 8;
            ++i;
        }
    }
    if (i >= text.size()) return std::nullopt;  // no digits

    // Decimal stays inside the signed range (one more for a minus sign);
    // the other bases may use every bit.
    using Limits = std::numeric_limits<Signed>;
    // The extra one lets "-2147483648" through in 32 bits, while "2147483648" fails.
    const Unsigned limit = base == 10
        ? static_cast<Unsigned>(Limits::max()) + (negative ? 1u : 0u)
        : std::numeric_limits<Unsigned>::max();
    Unsigned value = 0;
    for (; i < text.size(); ++i) {
        const int d = DigitValue(text[i]);
        if (d < 0 || static_cast<unsigned>(d) >= base) return std::nullopt;
        // Tests before multiplying, so the product cannot wrap. For 32-bit "2147483648", value is
        // 214748364 and the last digit 8 gives (2147483647 - 8) / 10 = 214748363, so the text is
        // rejected.
        if (value > (limit - static_cast<Unsigned>(d)) / base) return std::nullopt;
        value = value * base + static_cast<Unsigned>(d);
    }
    // A minus applies to bit patterns too: in 32 bits "-$FFFFFFFF" gives 1.
    if (negative) value = Unsigned(0) - value;  // two's complement, defined for unsigned
    return static_cast<Signed>(value);
}

}  // namespace

std::optional<std::int32_t> TryStrToInt(QStringView text) {
    return Convert<std::int32_t, std::uint32_t>(text);
}

std::optional<std::int64_t> TryStrToInt64(QStringView text) {
    return Convert<std::int64_t, std::uint64_t>(text);
}

QString InvalidIntegerText(const QString &text) {
    return QStringLiteral("\"%1\" is an invalid integer").arg(text);
}

std::int32_t StrToInt(const QString &text) {
    // Tests the optional, not the number, so a parsed 0 is returned.
    if (const auto v = TryStrToInt(text)) return *v;
    throw LensoraError(InvalidIntegerText(text));
}

std::int64_t StrToInt64(const QString &text) {
    if (const auto v = TryStrToInt64(text)) return *v;
    throw LensoraError(InvalidIntegerText(text));
}
