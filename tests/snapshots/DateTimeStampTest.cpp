#include "base/LensoraError.h"
#include "snapshots/DateTimeStamp.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "QStringPrinter.h"

namespace {

// A locale whose every text differs from the others and from the digits, so a
// field that picks the wrong entry shows. Its formats are in the stamp's own
// language; the time formats use M, which means minutes inside them.
StampLocale TestLocale() {
    StampLocale locale;
    locale.shortMonthNames = {"jan", "feb", "mar", "apr", "may", "jun",
                              "jul", "aug", "sep", "oct", "nov", "dec"};
    locale.longMonthNames = {"January", "February", "March", "April", "Maytime", "June",
                             "July", "August", "September", "October", "November", "December"};
    locale.shortDayNames = {"mo", "tu", "we", "th", "fr", "sa", "su"};
    locale.longDayNames = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    locale.shortDateFormat = "D/M/YY";
    locale.longDateFormat = "DDDD D MMMM YYYY";
    locale.shortTimeFormat = "H:M";
    locale.longTimeFormat = "HH:MM:SS";
    locale.dateSeparator = ".";
    locale.timeSeparator = "h";
    locale.amText = "morning";
    locale.pmText = "evening";
    return locale;
}

const QDateTime kMay(QDate(2014, 5, 6), QTime(12, 30, 45, 123));     // a Tuesday, noon
const QDateTime kJan(QDate(2009, 1, 2), QTime(3, 4, 5, 6));          // a Friday, before noon
const QDateTime kEvening(QDate(2014, 5, 6), QTime(23, 7, 8, 90));
const QDateTime kMidnight(QDate(2014, 5, 6), QTime(0, 0, 0, 500));   // time counts as 00:00:00

struct StampCase {
    const char *format;
    QDateTime dateTime;
    const char *expected;
};

void PrintTo(const StampCase &row, std::ostream *out) { *out << '"' << row.format << '"'; }

class StampTable : public testing::TestWithParam<StampCase> {};

TEST_P(StampTable, WritesTheFormat) {
    const StampCase &row = GetParam();
    EXPECT_EQ(FormatStamp(QString::fromUtf8(row.format), row.dateTime, TestLocale()),
              QString::fromUtf8(row.expected));
}

INSTANTIATE_TEST_SUITE_P(DefaultFormat, StampTable, testing::Values(
    StampCase{"YYYY_MM_DD-HH_NN_SS-ZZZ", kMay, "2014_05_06-12_30_45-123"},
    StampCase{"YYYY_MM_DD-HH_NN_SS-ZZZ", kJan, "2009_01_02-03_04_05-006"}));

INSTANTIATE_TEST_SUITE_P(FieldLengths, StampTable, testing::Values(
    StampCase{"Y", kJan, "09"}, StampCase{"YY", kJan, "09"}, StampCase{"YYY", kJan, "2009"},
    StampCase{"YYYYY", kJan, "2009"},
    StampCase{"M", kJan, "1"}, StampCase{"MM", kJan, "01"}, StampCase{"MMM", kJan, "jan"},
    StampCase{"MMMM", kMay, "Maytime"}, StampCase{"MMMMMMM", kMay, "Maytime"},
    StampCase{"D", kJan, "2"}, StampCase{"DD", kJan, "02"}, StampCase{"DDD", kJan, "fr"},
    StampCase{"DDDD", kMay, "Tuesday"},
    StampCase{"H", kJan, "3"}, StampCase{"HH", kJan, "03"}, StampCase{"HHH", kJan, "03"},
    StampCase{"N", kJan, "4"}, StampCase{"NN", kJan, "04"},
    StampCase{"S", kJan, "5"}, StampCase{"SS", kJan, "05"},
    StampCase{"Z", kJan, "6"}, StampCase{"ZZ", kJan, "006"}, StampCase{"ZZZZ", kJan, "006"},
    StampCase{"z", kEvening, "90"}, StampCase{"yyyy-mm-dd", kMay, "2014-05-06"}));

// M is minutes right after an H field (ignoring quotes, separators and other
// characters, but not spaces or other letter runs), otherwise the month.
INSTANTIATE_TEST_SUITE_P(MinutesRule, StampTable, testing::Values(
    StampCase{"hh:mm", kMay, "12h30"}, StampCase{"mm", kMay, "05"}, StampCase{"h-m", kJan, "3-4"},
    StampCase{"hh'x'mm", kMay, "12x30"}, StampCase{"hh/mm", kMay, "12.30"},
    StampCase{"hh mm", kMay, "12 05"}, StampCase{"hhnnmm", kMay, "123005"},
    StampCase{"hhddmm", kMay, "120605"}, StampCase{"hhmmm", kMay, "12may"},
    StampCase{"hham/pmmm", kEvening, "11pm07"}));

INSTANTIATE_TEST_SUITE_P(AmPm, StampTable, testing::Values(
    StampCase{"h AMPM", kJan, "3 morning"}, StampCase{"h ampm", kEvening, "11 evening"},
    StampCase{"hh AM/PM", kMidnight, "12 AM"}, StampCase{"h AM/PM", kMay, "12 PM"},
    StampCase{"h am/PM", kJan, "3 am"}, StampCase{"h am/PM", kEvening, "11 PM"},
    StampCase{"h a/p", kJan, "3 a"}, StampCase{"h A/p", kEvening, "11 p"},
    StampCase{"HH", kEvening, "23"}, StampCase{"HH", kMidnight, "00"},
    // AM/PM anywhere in the format outside quotes switches every H to 1..12.
    StampCase{"a/p hh", kMidnight, "a 12"}, StampCase{"hh 'ampm'", kEvening, "23 ampm"}));

INSTANTIATE_TEST_SUITE_P(TextAndSeparators, StampTable, testing::Values(
    StampCase{"'yyyy' \"hh\"", kMay, "yyyy hh"}, StampCase{"\"it's\"", kMay, "it's"},
    StampCase{"'unclosed yy", kMay, "unclosed yy"}, StampCase{"''", kMay, ""},
    StampCase{"yyyy-x", kMay, "2014-X"}, StampCase{"b_f#é", kMay, "B_F#é"},
    StampCase{"dd/mm/yy", kMay, "06.05.14"}, StampCase{"hh:nn:ss", kMay, "12h30h45"},
    StampCase{"yy  \tdd", kMay, "14  \t06"}));

// Locale formats expand one level deep: a field inside them that would expand
// again gives nothing. C adds the long time only when the time is not 00:00:00.
INSTANTIATE_TEST_SUITE_P(LocaleFormats, StampTable, testing::Values(
    StampCase{"DDDDD", kMay, "6.5.14"}, StampCase{"DDDDDD", kMay, "Tuesday 6 Maytime 2014"},
    StampCase{"DDDDDDDD", kJan, "Friday 2 January 2009"},
    StampCase{"T", kJan, "3h4"}, StampCase{"TT", kEvening, "23h07h08"},
    StampCase{"C", kMay, "6.5.14 12h30h45"}, StampCase{"C", kMidnight, "6.5.14"},
    StampCase{"'at' T", kMay, "at 12h30"}));

TEST(FormatStamp, ExpandsOnlyOneLevelDeep) {
    StampLocale locale = TestLocale();
    locale.shortDateFormat = "DD/MM DDDDD|DDDDDD|C|T";
    locale.longTimeFormat = "HH TT C DDDDD";
    locale.shortTimeFormat = "h AMPM";   // its own AM/PM field makes its H 1..12
    EXPECT_EQ(FormatStamp("DDDDD", kMay, locale), "06.05 |||");
    EXPECT_EQ(FormatStamp("TT", kEvening, locale), "23   ");
    EXPECT_EQ(FormatStamp("HH T", kEvening, locale), "23 11 evening");
    EXPECT_EQ(FormatStamp("C", kEvening, locale), "06.05 ||| 23   ");
}

TEST(FormatStamp, LeavesOutPiecesBeyond255Characters) {
    const QString filler(249, u'a');
    const QString quoted = '"' + filler + '"';
    // 249 + "2014" + "_" make 254; "123" would make 257 and is left out, but the
    // later "6" still fits.
    EXPECT_EQ(FormatStamp(quoted + "yyyy_zzzd", kMay, TestLocale()), filler + "2014_6");
    EXPECT_EQ(FormatStamp(quoted + "mmmm", kMay, TestLocale()), filler);   // "Maytime" left out whole
    EXPECT_EQ(FormatStamp(QString(300, u'x'), kMay, TestLocale()), QString(255, u'X'));
    EXPECT_EQ(FormatStamp("'" + QString(256, u'q') + "'", kMay, TestLocale()), "");
}

TEST(FormatStamp, RejectsAnAThatBeginsNoAmPmField) {
    for (const char *format : {"A", "yyyy a", "AM", "AP", "A/", "AMP/M", "ampm A"}) {
        SCOPED_TRACE(format);
        try {
            FormatStamp(format, kMay, TestLocale());
            ADD_FAILURE() << "no error";
        } catch (const LensoraError &error) {
            EXPECT_EQ(error.text(), "Illegal character in format string");
        }
    }
    EXPECT_EQ(FormatStamp("'A'", kMay, TestLocale()), "A");
}

// The Qt patterns of real locales, translated, must write what Qt itself writes
// for the same date (the stamp has no time-zone field, so the long time format
// is compared with fixed texts instead).
struct LocaleCase {
    const char *name;
    const char *longTime;
    const char *dateSeparator;
    const char *timeSeparator;
};

void PrintTo(const LocaleCase &c, std::ostream *out) { *out << c.name; }

class SystemLocaleTranslation : public testing::TestWithParam<LocaleCase> {};

TEST_P(SystemLocaleTranslation, WritesWhatQtWrites) {
    const QLocale qt(QString::fromLatin1(GetParam().name));
    const StampLocale locale = StampLocaleFrom(qt);
    const QDateTime at(QDate(2014, 5, 6), QTime(13, 5, 9, 7));
    EXPECT_EQ(FormatStamp("DDDDD", at, locale), qt.toString(at.date(), QLocale::ShortFormat));
    EXPECT_EQ(FormatStamp("DDDDDD", at, locale), qt.toString(at.date(), QLocale::LongFormat));
    EXPECT_EQ(FormatStamp("T", at, locale), qt.toString(at.time(), QLocale::ShortFormat));
    EXPECT_EQ(FormatStamp("TT", at, locale), QString::fromUtf8(GetParam().longTime));
    EXPECT_EQ(FormatStamp("MMM|MMMM|DDD|DDDD", at, locale), qt.toString(at.date(), "MMM|MMMM|ddd|dddd"));
    EXPECT_EQ(locale.dateSeparator, QString::fromUtf8(GetParam().dateSeparator));
    EXPECT_EQ(locale.timeSeparator, QString::fromUtf8(GetParam().timeSeparator));
}

INSTANTIATE_TEST_SUITE_P(Locales, SystemLocaleTranslation, testing::Values(
    LocaleCase{"en_US", "1:05:09 PM", "/", ":"},         // h with AP; "t" dropped
    LocaleCase{"de_DE", "13:05:09", ".", ":"},
    LocaleCase{"ru_RU", "13:05:09", ".", ":"},           // quoted 'г'. in the long date
    LocaleCase{"es_ES", "13:05:09", "/", ":"},           // "(t)" dropped; 'de' quoted
    LocaleCase{"fi_FI", "13.05.09", ".", "."},
    LocaleCase{"ko_KR", "오후 1시 5분 9초", ".", ":"},   // AP first, letters as text
    LocaleCase{"zh_CN", "13:05:09", "/", ":"},           // "t" at the start
    LocaleCase{"bg_BG", "13:05:09 ч.", ".", ":"}),
    [](const testing::TestParamInfo<LocaleCase> &info) { return std::string(info.param.name); });

TEST(StampFormatFromQtPattern, TranslatesFieldsAndQuotesText) {
    const struct {
        const char *qt;
        const char *stamp;
    } rows[] = {
        {"yyyy-MM-dd", "YYYY\"-\"MM\"-\"DD"},
        {"yy y yyy", "YY\" y \"YY\"y\""},
        {"h:mm:ss.zzz AP", "H\":\"NN\":\"SS\".\"ZZZ\" \"AMPM"},
        {"HH.m.s z ap", "HH\".\"N\".\"S\" \"Z\" \"AMPM"},
        {"dddd d 'de' MMMM", "DDDD\" \"D\" de \"MMMM"},
        {"d 'o''clock' '' \"x\"", "D\" o'clock ' \"'\"'\"x\"'\"'"},
        {"H:mm t", "H\":\"NN"},
        {"t H:mm", "H\":\"NN"},
        {"H:mm (t) x", "H\":\"NN\" x\""},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(StampFormatFromQtPattern(QString::fromUtf8(row.qt)), QString::fromUtf8(row.stamp)) << row.qt;
    }
}

}  // namespace
