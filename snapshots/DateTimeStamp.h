#pragma once
// The date-time stamp that names shot files: a small format language of its own
// (fields Y, M, D, H, N, S, Z, T, C, AMPM, AM/PM, A/P, "/" and ":", quoted
// text), written against locale data handed in as a plain struct so that tests
// can use a fixed locale and a fixed date-time.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <array>

inline constexpr qsizetype kMaxStampLength = 255;

// What the stamp takes from a locale. The four formats are in the stamp's own
// format language (see StampFormatFromQtPattern for how Qt's are translated).
struct StampLocale {
    std::array<QString, 12> shortMonthNames;   // January first
    std::array<QString, 12> longMonthNames;
    std::array<QString, 7> shortDayNames;      // Monday first, as QDate::dayOfWeek()
    std::array<QString, 7> longDayNames;
    QString shortDateFormat;
    QString longDateFormat;
    QString shortTimeFormat;
    QString longTimeFormat;
    QString dateSeparator;                     // what "/" writes
    QString timeSeparator;                     // what ":" writes
    QString amText;                            // what AMPM writes before noon
    QString pmText;                            // ... and from noon on
};

// `dateTime` written by `format`, to the millisecond. The format is read left to
// right; a run of one letter (either case) is one field whose length picks the
// form:
//   Y, YY      year modulo 100, two digits; YYY or longer: four digits
//   M, MM      month without / with leading zero, but minutes when the nearest
//              field before it (letter runs Y M D H N S Z T C and runs of spaces)
//              is an H field, or inside an expanded time format
//   MMM        short month name; MMMM or longer: long month name
//   D, DD      day; DDD, DDDD short / long day name; DDDDD the short date
//              format expanded; DDDDDD or longer the long date format expanded
//   H, HH      hour 0..23, or 1..12 when the format holds an AM/PM field
//   N, NN      minutes;  S, SS seconds
//   Z          milliseconds; ZZ or longer: three digits
//   T          short time format expanded; TT or longer: long time format
//   C          short date format, then (unless the time is 00:00:00) a space and
//              the long time format
//   AMPM       the locale's before-noon / after-noon text
//   AM/PM, A/P "AM"/"PM", "A"/"P" in the letter case written in the format
//   / and :    the locale's date and time separators
//   "x" or 'x' the quoted text unchanged (an unclosed quote runs to the end)
//   spaces     copied; any other character copied, a..z upper-cased.
// A format holds an AM/PM field when, outside quotes, an "A" begins AMPM, AM/PM
// or A/P (either case); each expanded locale format decides that for itself.
// An expanded format is written by the same rules, but a field in it that would
// expand again gives nothing. Digits are always 0..9. The stamp is at most
// kMaxStampLength characters (UTF-16 units): a piece that would make it longer
// is left out.
// Raises LensoraError "Illegal character in format string" for an "A" that
// begins none of AMPM, AM/PM and A/P.
QString FormatStamp(const QString &format, const QDateTime &dateTime, const StampLocale &locale);

// The locale data of `locale`: its month and day names (the forms used inside
// dates), its date and time formats translated by StampFormatFromQtPattern, its
// AM/PM texts, and as separators the first character outside quotes that is
// neither a letter nor a blank in its short date and short time formats ("/"
// and ":" when there is none).
StampLocale StampLocaleFrom(const QLocale &locale);

// StampLocaleFrom(QLocale::system()); read anew at each use.
StampLocale SystemStampLocale();

// Translates a Qt date/time format pattern into the stamp's language:
//   yyyy -> YYYY, yy -> YY          (a lone y is literal, as in Qt)
//   M MM MMM MMMM -> the same       d dd ddd dddd -> D DD DDD DDDD
//   h hh H HH -> H HH               m mm -> N NN       s ss -> S SS
//   z -> Z, zzz -> ZZZ              AP ap A a -> AMPM
//   t (time zone) -> dropped, with the blanks before it (or after it, at the
//                    start) and a bracket pair around it, since the stamp has
//                    no time zone field
//   everything else, Qt's quoted text included -> double-quoted text (a double
//                    quote itself goes in single quotes), so letters, "/" and
//                    ":" keep exactly the locale's own text.
// Known limits: Qt's H with AP (24-hour hour beside an AM/PM text) comes out in
// 12-hour form, and a month (M) in a time pattern would read as minutes there.
QString StampFormatFromQtPattern(QStringView pattern);
