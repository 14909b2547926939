/*
 * Writes a date and time as text after a format of letter codes, and derives the locale data this
 * needs from a QLocale. FormatStamp runs a StampWriter over the format token by token; a token
 * that stands for a locale format is expanded by a nested Write, one level deep, into the same
 * result. StampLocaleFrom collects names, separators and formats, and sends Qt's patterns through
 * PatternTranslator first, because the two notations differ: minutes are "mm" in Qt's and "NN" in
 * the stamp's.
 */
#include "snapshots/DateTimeStamp.h"

#include "base/LensoraError.h"

namespace {

// Unlike QChar::toUpper() this changes a to z only, so an accented or Cyrillic letter in a format
// is copied as typed.
QChar AsciiUpper(QChar c) {
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - ('a' - 'A')) : c;
}

bool StartsWithNoCase(QStringView text, QStringView prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

bool IsQuote(QChar c) { return c == u'"' || c == u'\''; }

// The position just past the quoted text that starts at `open`; an unclosed
// quote runs to the end.
qsizetype QuotedEnd(QStringView format, qsizetype open) {
    const qsizetype close = format.indexOf(format[open], open + 1);
    return close < 0 ? format.size() : close + 1;
}

// Whether, outside quotes, an "A" begins AMPM, AM/PM or A/P.
bool HoldsAmPmField(QStringView format) {
    for (qsizetype i = 0; i < format.size();) {
        if (IsQuote(format[i])) {
            i = QuotedEnd(format, i);
            continue;
        }
        const QStringView rest = format.mid(i);
        if (StartsWithNoCase(rest, u"AMPM") || StartsWithNoCase(rest, u"AM/PM") ||
            StartsWithNoCase(rest, u"A/P")) {
            return true;
        }
        ++i;
    }
    return false;
}

// Counts without regard to case, so "Yyyy" is a run of 4. The letter must come in upper case, or
// nothing after the first character would match.
qsizetype RunLength(QStringView format, qsizetype start, QChar upperLetter) {
    qsizetype end = start + 1;
    while (end < format.size() && AsciiUpper(format[end]) == upperLetter) ++end;
    return end - start;
}

class StampWriter {
public:
    StampWriter(const QDateTime &dateTime, const StampLocale &locale)
        : date_(dateTime.date()), time_(dateTime.time()), locale_(locale) {}

    // Nesting 0 is the format of row 18; 1 is a locale format expanded from it.
    void Write(QStringView format, int nesting, bool timeFormat) {
        // Settled before the first field is written, because the hour usually stands before the
        // marker: in "h:nn ampm" 15:00 must already be shown as 3. An expanded locale format
        // decides for itself.
        const bool clock12 = HoldsAmPmField(format);
        QChar lastField;   // the last letter run or run of spaces; none yet
        for (qsizetype i = 0; i < format.size();) {
            const QChar c = format[i];
            const QChar upper = AsciiUpper(c);
            const QStringView rest = format.mid(i);
            if (IsQuote(c)) {
                const qsizetype close = format.indexOf(c, i + 1);
                const qsizetype textEnd = close < 0 ? format.size() : close;
                Store(format.mid(i + 1, textEnd - i - 1));
                // Only the same kind of quote closes the text, so an apostrophe may stand inside
                // double quotes. For an unclosed quote i ends up one past the size, which stops
                // the loop.
                i = textEnd + 1;
            } else if (upper == u'A') {
                i += WriteAmPm(rest);
            } else if (c == u'/') {
                Store(locale_.dateSeparator);
                ++i;
            } else if (c == u':') {
                Store(locale_.timeSeparator);
                ++i;
            } else if (QStringView(u" CDHMNSTYZ").contains(upper)) {
                const qsizetype count = RunLength(format, i, upper);
                WriteField(upper, count, format.mid(i, count), lastField, nesting, timeFormat, clock12);
                // Separators and quoted text leave lastField alone, while spaces replace it. So in
                // "hh:mm" the M run still follows H and gives minutes, but in "hh mm" it follows a
                // space and gives the month.
                lastField = upper;
                i += count;
            } else if (c.isHighSurrogate() && i + 1 < format.size() && format[i + 1].isLowSurrogate()) {
                // Stored as one piece, so the length limit cannot cut the pair in half.
                Store(format.mid(i, 2));
                i += 2;
            } else {
                // Other characters are copied, but a to z come out in upper case: an unquoted "x"
                // gives "X".
                Store(QString(upper));
                ++i;
            }
        }
    }

    QString result;

private:
    bool BeforeNoon() const { return time_.hour() < 12; }

    void Store(QStringView piece) {
        // A piece that would pass the limit is dropped whole, not cut; a shorter one after it may
        // still fit.
        if (result.size() + piece.size() <= kMaxStampLength) result += piece;
    }

    void StoreNumber(int value, int digits) {
        Store(QString::number(value).rightJustified(digits, u'0'));
    }

    void Expand(const QString &format, int nesting, bool timeFormat) {
        // Stopping at one level keeps a locale format that contains T or DDDDD from expanding
        // without end; such a field inside it gives nothing.
        if (nesting == 0) Write(format, nesting + 1, timeFormat);
    }

    // Returns the number of format characters used.
    qsizetype WriteAmPm(QStringView rest) {
        if (StartsWithNoCase(rest, u"AMPM")) {
            Store(BeforeNoon() ? locale_.amText : locale_.pmText);
            return 4;
        }
        if (StartsWithNoCase(rest, u"AM/PM")) {
            // Taken from the format itself, so its case is kept: "am/pm" gives "am" or "pm",
            // whatever the locale's texts are.
            Store(BeforeNoon() ? rest.mid(0, 2) : rest.mid(3, 2));
            return 5;
        }
        if (StartsWithNoCase(rest, u"A/P")) {
            Store(BeforeNoon() ? rest.mid(0, 1) : rest.mid(2, 1));
            return 3;
        }
        // Plain words with an A therefore need quotes: in an unquoted "Date" the D is written as
        // the day, and then "ate" ends up here.
        throw LensoraError(QStringLiteral("Illegal character in format string"));
    }

    void WriteField(QChar field, qsizetype count, QStringView run, QChar lastField, int nesting,
                    bool timeFormat, bool clock12) {
        // A single letter is not padded and a longer run has two digits: 7 gives "7" or "07".
        const int padded = count == 1 ? 0 : 2;
        switch (field.unicode()) {
        case u' ':
            Store(run);
            break;
        case u'Y':
            if (count <= 2) {
                StoreNumber(date_.year() % 100, 2);
            } else {
                StoreNumber(date_.year(), 4);
            }
            break;
        case u'M':
            // timeFormat is set while a locale's time format is expanded; there a short M run
            // means minutes even without an H before it.
            if (count <= 2 && (lastField == u'H' || timeFormat)) {
                StoreNumber(time_.minute(), padded);
            } else if (count <= 2) {
                StoreNumber(date_.month(), padded);
            } else if (count == 3) {
                Store(locale_.shortMonthNames[date_.month() - 1]);
            } else {
                Store(locale_.longMonthNames[date_.month() - 1]);
            }
            break;
        case u'D':
            if (count <= 2) {
                StoreNumber(date_.day(), padded);
            } else if (count == 3) {
                // QDate counts days from 1 for Monday, so entry 0 of the name lists is Monday, as
                // StampLocaleFrom fills them.
                Store(locale_.shortDayNames[date_.dayOfWeek() - 1]);
            } else if (count == 4) {
                Store(locale_.longDayNames[date_.dayOfWeek() - 1]);
            } else if (count == 5) {
                Expand(locale_.shortDateFormat, nesting, false);
            } else {
                Expand(locale_.longDateFormat, nesting, false);
            }
            break;
        case u'H': {
            const int hour = time_.hour();
            // On the 12-hour clock 0 and 12 both show 12, and 13 shows 1.
            const int shown = clock12 ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            StoreNumber(shown, padded);
            break;
        }
        case u'N':
            StoreNumber(time_.minute(), padded);
            break;
        case u'S':
            StoreNumber(time_.second(), padded);
            break;
        case u'Z':
            // Two letters already give three digits: 7 ms is "7" for Z and "007" for ZZ.
            StoreNumber(time_.msec(), count == 1 ? 0 : 3);
            break;
        case u'T':
            Expand(count == 1 ? locale_.shortTimeFormat : locale_.longTimeFormat, nesting, true);
            break;
        case u'C':
            // Inside an expanded format C would expand again: it gives nothing,
            // its space included.
            if (nesting != 0) break;
            Expand(locale_.shortDateFormat, nesting, false);
            // At midnight the date stands alone. Milliseconds do not count, so 00:00:00.500 is
            // midnight too.
            if (time_.hour() != 0 || time_.minute() != 0 || time_.second() != 0) {
                Store(u" ");
                Expand(locale_.longTimeFormat, nesting, true);
            }
            break;
        }
    }

    QDate date_;
    QTime time_;
    // A reference, so the StampLocale must outlive the writer.
    const StampLocale &locale_;
};

// ---- Translation of Qt's patterns

// Literal text as the stamp's quoted text: runs in double quotes, a double quote
// itself in single quotes.
QString QuoteLiteral(QStringView text) {
    // For example a"b becomes "a"'"'"b", because the stamp's quoted text has no escape for its own
    // quote.
    QString quoted;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype quote = text.indexOf(u'"', start);
        const qsizetype end = quote < 0 ? text.size() : quote;
        if (end > start) quoted += u'"' + text.mid(start, end - start).toString() + u'"';
        if (quote < 0) break;
        quoted += QStringLiteral("'\"'");
        start = quote + 1;
    }
    return quoted;
}

// Literal characters wait in literal_ until a field or the end comes, since a time zone after them
// may still remove the blanks and bracket in front of it. They are written quoted, so the stamp
// writer copies them instead of reading them as codes or locale separators: d/M/yyyy becomes
// D"/"M"/"YYYY. Translate does not clear out_, so each pattern needs a new object.
class PatternTranslator {
public:
    QString Translate(QStringView pattern) {
        for (qsizetype i = 0; i < pattern.size();) i += Step(pattern, i);
        FlushLiteral();
        return out_;
    }

private:
    // Translates the token at `i`; returns its length.
    qsizetype Step(QStringView pattern, qsizetype i) {
        const QChar c = pattern[i];
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        switch (c.unicode()) {
        case u'\'':
            return QtQuoted(pattern, i);
        case u'y':
            // Only the characters used are consumed: "yyy" gives YY, and the third y is then read
            // alone and becomes literal text.
            if (run >= 4) return Field(u"YYYY", 4);
            if (run >= 2) return Field(u"YY", 2);
            return Literal(c);
        case u'M':
            return Repeat(u'M', qMin<qsizetype>(run, 4));
        case u'd':
            return Repeat(u'D', qMin<qsizetype>(run, 4));
        case u'h':
        case u'H':
            // Both letters become H; whether the hour is shown on the 12-hour clock depends on an
            // AM/PM marker in the finished format.
            return Repeat(u'H', qMin<qsizetype>(run, 2));
        case u'm':
            // N always means minutes, whereas M would depend on the field before it.
            return Repeat(u'N', qMin<qsizetype>(run, 2));
        case u's':
            return Repeat(u'S', qMin<qsizetype>(run, 2));
        case u'z':
            return run >= 3 ? Field(u"ZZZ", 3) : Field(u"Z", 1);
        case u'a':
        case u'A': {
            const bool withP = i + 1 < pattern.size() && (pattern[i + 1] == u'p' || pattern[i + 1] == u'P');
            // AP, ap, A and a all become AMPM, which is written with the locale's own texts, so
            // the case in Qt's pattern is lost.
            return Field(u"AMPM", withP ? 2 : 1);
        }
        case u't':
            DropTimeZone();
            return 1;
        default:
            return Literal(c);
        }
    }

    qsizetype Field(QStringView stampField, qsizetype used) {
        FlushLiteral();
        out_ += stampField;
        afterZone_ = false;
        return used;
    }

    qsizetype Repeat(char16_t stampLetter, qsizetype count) {
        return Field(QString(count, QChar(stampLetter)), count);
    }

    qsizetype Literal(QChar c) {
        AddLiteral(c);
        return 1;
    }

    void AddLiteral(QChar c) {
        if (afterZone_) {
            if (closeBracketPending_ && c == u')') {
                closeBracketPending_ = false;
                return;
            }
            // With the zone in front, the blank after it would begin the stamp: "t HH:mm" becomes
            // HH":"NN. Elsewhere this blank stays, as the one before the zone is already gone.
            if (zoneAtStart_ && c.isSpace()) return;
            afterZone_ = false;
        }
        literal_ += c;
    }

    // Qt's quoting: '' is one quote, inside or outside quoted text.
    qsizetype QtQuoted(QStringView pattern, qsizetype open) {
        if (open + 1 < pattern.size() && pattern[open + 1] == u'\'') {
            AddLiteral(u'\'');
            return 2;
        }
        // In 'o''clock' the doubled quote adds one apostrophe and reading goes on, giving o'clock.
        // Text without a closing quote runs to the end of the pattern.
        qsizetype j = open + 1;
        while (j < pattern.size()) {
            if (pattern[j] == u'\'') {
                if (j + 1 < pattern.size() && pattern[j + 1] == u'\'') {
                    AddLiteral(u'\'');
                    j += 2;
                    continue;
                }
                ++j;
                break;
            }
            AddLiteral(pattern[j]);
            ++j;
        }
        return j - open;
    }

    // Removes the zone together with what only served it. In "HH:mm:ss (t)" the waiting literal "
    // (" is emptied here and AddLiteral then skips the ")", which leaves HH":"NN":"SS.
    void DropTimeZone() {
        closeBracketPending_ = literal_.endsWith(u'(');
        if (closeBracketPending_) literal_.chop(1);
        while (!literal_.isEmpty() && literal_.back().isSpace()) literal_.chop(1);
        zoneAtStart_ = out_.isEmpty() && literal_.isEmpty();
        afterZone_ = true;
    }

    void FlushLiteral() {
        out_ += QuoteLiteral(literal_);
        literal_.clear();
    }

    QString out_;
    QString literal_;
    bool afterZone_ = false;
    bool closeBracketPending_ = false;
    bool zoneAtStart_ = false;
};

// The first character outside quotes that is neither a letter nor a blank.
QString SeparatorIn(QStringView pattern, const QString &fallback) {
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            const qsizetype close = pattern.indexOf(u'\'', i + 1);
            if (close < 0) break;
            // Skips the quoted text, whose punctuation is not a separator. The test below also
            // passes over invisible format characters such as the right-to-left mark.
            i = close;
        } else if (!c.isLetter() && !c.isSpace() && c.category() != QChar::Other_Format) {
            return QString(c);
        }
    }
    return fallback;
}

}  // namespace

QString FormatStamp(const QString &format, const QDateTime &dateTime, const StampLocale &locale) {
    StampWriter writer(dateTime, locale);
    writer.Write(format, 0, false);
    return writer.result;
}

QString StampFormatFromQtPattern(QStringView pattern) {
    return PatternTranslator().Translate(pattern);
}

StampLocale StampLocaleFrom(const QLocale &locale) {
    StampLocale data;
    for (int month = 1; month <= 12; ++month) {
        data.shortMonthNames[month - 1] = locale.monthName(month, QLocale::ShortFormat);
        data.longMonthNames[month - 1] = locale.monthName(month, QLocale::LongFormat);
    }
    for (int day = 1; day <= 7; ++day) {
        data.shortDayNames[day - 1] = locale.dayName(day, QLocale::ShortFormat);
        data.longDayNames[day - 1] = locale.dayName(day, QLocale::LongFormat);
    }
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    data.shortDateFormat = StampFormatFromQtPattern(shortDate);
    data.longDateFormat = StampFormatFromQtPattern(locale.dateFormat(QLocale::LongFormat));
    data.shortTimeFormat = StampFormatFromQtPattern(shortTime);
    data.longTimeFormat = StampFormatFromQtPattern(locale.timeFormat(QLocale::LongFormat));
    // Read from Qt's pattern, not from the translated format: in D"/"M the first character that is
    // neither letter nor blank would be the double quote.
    data.dateSeparator = SeparatorIn(shortDate, QStringLiteral("/"));
    data.timeSeparator = SeparatorIn(shortTime, QStringLiteral(":"));
    data.amText = locale.amText();
    data.pmText = locale.pmText();
    return data;
}

StampLocale SystemStampLocale() { return StampLocaleFrom(QLocale::system()); }
