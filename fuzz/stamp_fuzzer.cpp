// The date-time stamp on random formats, dates and locales: never longer than
// 255 characters, and the only error is the illegal "A". Formats translated
// from Qt patterns, as the system locale gives them, are always legal.
// Input: year (2 bytes), month, day, hour, minute, second, millisecond
// (2 bytes), locale, mode; then the format (mode even) or a Qt pattern.

#include "FuzzSupport.h"

#include "base/LensoraError.h"
#include "snapshots/DateTimeStamp.h"

#include <vector>

namespace {

const std::vector<StampLocale> &Locales() {
    static const std::vector<StampLocale> locales = [] {
        std::vector<StampLocale> list;
        for (const char *name : {"C", "en_US", "de_DE", "fr_FR", "ru_RU", "ja_JP", "ar_EG", "fa_IR", "hi_IN"})
            list.push_back(StampLocaleFrom(QLocale(QString::fromLatin1(name))));
        // Names and formats long enough that the limit cuts them.
        StampLocale wide = list.front();
        for (QString &name : wide.longMonthNames) name = QString(60, u'M');
        for (QString &name : wide.longDayNames) name = QString(60, u'\u0416');
        wide.longDateFormat = QStringLiteral("DDDD, MMMM DD, YYYY DDDD MMMM");
        wide.longTimeFormat = QStringLiteral("HH:NN:SS \"") + QString(80, u'x') + u'"';
        wide.amText = QString(40, u'a');
        wide.pmText = QString(40, u'p');
        list.push_back(wide);
        return list;
    }();
    return locales;
}

const QString kIllegal = QStringLiteral("Illegal character in format string");

// Formats with every expanding field, written against the locale formats.
const QString kExpanding = QStringLiteral("DDDDD|DDDDDD|T|TT|C|AMPM");

void Check(const QString &format, const QDateTime &when, const StampLocale &locale, bool mayFail) {
    try {
        const QString stamp = FormatStamp(format, when, locale);
        FUZZ_CHECK(stamp.size() <= kMaxStampLength, fuzz::Quoted(format));
    } catch (const LensoraError &error) {
        FUZZ_CHECK(mayFail, fuzz::Quoted(format) + ": " + fuzz::Quoted(error.text()));
        FUZZ_CHECK(error.text() == kIllegal, fuzz::Quoted(error.text()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 10) return 0;
    const int year = 1 + ((data[0] << 8) | data[1]) % 9999;
    const int month = 1 + data[2] % 12;
    const QDate date(year, month, 1 + data[3] % QDate(year, month, 1).daysInMonth());
    const QTime time(data[4] % 24, data[5] % 60, data[6] % 60, ((data[7] << 8) | data[8]) % 1000);
    const QDateTime when(date, time);
    const StampLocale &locale = Locales()[data[9] % Locales().size()];
    const bool qtPattern = size > 10 && data[10] % 2 == 1;
    const QString text = fuzz::Text(fuzz::Bytes(data + 10, size - 10));

    if (!qtPattern) {
        // Only an "A" can make a format illegal.
        Check(text, when, locale, text.contains(u'A', Qt::CaseInsensitive));
        return 0;
    }
    const QString translated = StampFormatFromQtPattern(text);
    Check(translated, when, locale, false);
    StampLocale fromPattern = locale;
    fromPattern.shortDateFormat = fromPattern.longDateFormat = translated;
    fromPattern.shortTimeFormat = fromPattern.longTimeFormat = translated;
    Check(kExpanding, when, fromPattern, false);
    return 0;
}
