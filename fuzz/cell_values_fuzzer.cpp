// The settings grid's cell texts: colour texts and locale floating-point
// numbers. A colour text reads back as itself in capitals; a number written by
// FloatToStr reads back, and writing it again gives the same text.
// Input: a locale number, eight bytes of a double, then a text.

#include "FuzzSupport.h"

#include "base/LensoraError.h"
#include "settings/CellValues.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

const std::vector<QLocale> &Locales() {
    static const std::vector<QLocale> locales = [] {
        std::vector<QLocale> list;
        for (const char *name : {"C", "en_US", "de_DE", "fr_FR", "ru_RU", "ar_EG", "fa_IR", "he_IL", "sv_SE", "de_CH", "hi_IN"})
            list.emplace_back(QString::fromLatin1(name));
        return list;
    }();
    return locales;
}

void CheckNumberRoundTrip(double value, const QLocale &locale) {
    const QString written = FloatToStr(value, locale);
    const std::string detail = fuzz::Quoted(written) + " in " + locale.name().toStdString();
    double read = 0;
    try {
        read = StrToFloat(written, locale);
    } catch (const LensoraError &) {
        FUZZ_CHECK(!"a written number reads back", detail);
    }
    // Below the normal range a double has fewer than 15 digits to give back.
    if (std::isnan(value) || (value != 0 && std::fabs(value) < std::numeric_limits<double>::min())) return;
    FUZZ_CHECK(FloatToStr(read, locale) == written, detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 9) return 0;
    const QLocale &locale = Locales()[data[0] % Locales().size()];
    double value = 0;
    std::memcpy(&value, data + 1, sizeof value);
    const QString text = fuzz::Text(fuzz::Bytes(data + 9, size - 9));

    // Colours.
    IsColorText(text);
    const QColor colour = ColorFromText(text);
    FUZZ_CHECK(colour.isValid(), fuzz::Quoted(text));
    if (HoldsColorText(text)) FUZZ_CHECK(ColorToText(colour) == text.trimmed().toUpper(), fuzz::Quoted(text));
    const QColor fromBytes(data[1], data[2], data[3]);
    FUZZ_CHECK(ColorFromText(ColorToText(fromBytes)) == fromBytes, fuzz::Quoted(ColorToText(fromBytes)));

    // Numbers.
    if (std::isfinite(value)) CheckNumberRoundTrip(value, locale);
    try {
        const double read = StrToFloat(text, locale);
        if (std::isfinite(read)) CheckNumberRoundTrip(read, locale);
    } catch (const LensoraError &error) {
        FUZZ_CHECK(error.text() == QStringLiteral("\"%1\" is an invalid float").arg(text), fuzz::Quoted(error.text()));
    }
    return 0;
}
