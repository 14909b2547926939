/*
 * Turns the program's arguments into options and applies row overrides to a list of values.
 * ReadCommandLine goes through the arguments twice, first for options that may stand anywhere,
 * then for those with values, and finally checks the interval options against each other. Keys are
 * searched for inside the lower-cased argument, while values are cut from the original and keep
 * their capitals. ApplyOverrides works on delimited text, splitting it into pairs and each pair
 * into row and value with SplitDelimited.
 */
#include "app/CommandLine.h"

#include "base/IntegerSyntax.h"
#include "base/TextUtil.h"

#include <QLocale>

#include <algorithm>

namespace {
// The keys here must be in small letters, because they are compared with lower-cased arguments.
const QString kDumpKey = QStringLiteral("-dump_default_language");
const QString kListDevicesKey = QStringLiteral("-list_devices");
const QString kProfileKey = QStringLiteral("-profile=");
const QString kScreenshotKey = QStringLiteral("-screenshot=");
const QString kDelimitersKey = QStringLiteral("-delimiters=");
const QString kParametersKey = QStringLiteral("-parameters=");
const QString kRecordKey = QStringLiteral("-record=");
const QString kHelpKey = QStringLiteral("--help");
const QString kShortHelp = QStringLiteral("-h");
const QString kVersionKey = QStringLiteral("--version");
const QString kNoSaveKey = QStringLiteral("--no-save");
// One dash, as the written options: the usual two dashes hold it too.
const QString kIntervalKey = QStringLiteral("-interval=");
const QString kCountKey = QStringLiteral("-count=");
const QString kTimelapseKey = QStringLiteral("-timelapse=");

// A number of seconds or frames a second: decimal, fractions with a ".",
// above 0 and at most a day's worth of milliseconds.
std::optional<double> PositiveNumber(const QString &text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // Written as !(value > 0) so that a NaN fails too. The limit is 2,073,600, which taken as
    // seconds is 2,073,600,000 ms and still fits a signed 32-bit integer.
    if (!ok || !(value > 0) || value > 86400.0 * 24) return std::nullopt;
    return value;
}
const QString kControlKey = QStringLiteral("-control=");
const QString kListControlsKey = QStringLiteral("-controls");
constexpr int kInvalidScreenshotDelayMs = 3000;
constexpr int kInvalidRecordSeconds = 10;
}  // namespace

CommandLineOptions ReadCommandLine(const QStringList &arguments) {
    CommandLineOptions options;
    // First pass: the options that end the process are looked for in every
    // argument, before anything else.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString lower = AsciiLowerCase(arguments[i]);
        if (lower.contains(kDumpKey)) options.dumpLanguage = true;
        if (lower.contains(kListDevicesKey)) options.listDevices = true;
        // The short form must be the whole argument: "-h" is also found inside "--help" and could
        // turn up in a file name.
        if (lower.contains(kHelpKey) || lower == kShortHelp) options.help = true;
        if (lower.contains(kVersionKey)) options.version = true;
        if (lower.contains(kListControlsKey)) options.listControls = true;
    }

    bool profileSeen = false;
    bool delimitersSeen = false;
    bool parametersSeen = false;
    // The raw texts tell an option that was not given from one whose value could not be read, and
    // they are quoted in the problem messages.
    std::optional<QString> intervalText, countText, timelapseText;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const QString lower = AsciiLowerCase(argument);
        // The first key that matches takes the argument, so the order of these branches decides
        // when one argument holds two keys. Profile names add up; for the other valued options up
        // to "-timelapse=", the last one given wins.
        if (lower.contains(kProfileKey)) {
            options.profileNames << OptionValue(kProfileKey, argument);
            profileSeen = true;
        } else if (lower.contains(kScreenshotKey)) {
            options.screenshotDelayMs =
                TryStrToInt(OptionValue(kScreenshotKey, argument)).value_or(kInvalidScreenshotDelayMs);
        } else if (lower.contains(kDelimitersKey)) {
            options.delimitersText = OptionValue(kDelimitersKey, argument);
            delimitersSeen = true;
        } else if (lower.contains(kParametersKey)) {
            options.parametersText = OptionValue(kParametersKey, argument);
            parametersSeen = true;
        } else if (lower.contains(kRecordKey)) {
            // Tested last: an argument that also holds an older key is that
            // key's, as before.
            options.recordSeconds = TryStrToInt(OptionValue(kRecordKey, argument)).value_or(kInvalidRecordSeconds);
        } else if (lower.contains(kIntervalKey)) {
            // After the written keys, like -record=.
            intervalText = OptionValue(kIntervalKey, argument);
            options.intervalSeconds = PositiveNumber(*intervalText);
        } else if (lower.contains(kCountKey)) {
            countText = OptionValue(kCountKey, argument);
            // An unreadable count becomes -1, so that the check after the loop reports it together
            // with negative numbers.
            options.runCount = TryStrToInt(*countText).value_or(-1);
        } else if (lower.contains(kTimelapseKey)) {
            timelapseText = OptionValue(kTimelapseKey, argument);
            options.timelapseFps = PositiveNumber(*timelapseText);
        } else if (lower.contains(kNoSaveKey)) {
            options.noSave = true;
        } else if (lower.contains(kHelpKey) || lower.contains(kVersionKey) || lower == kShortHelp) {
            // Read in the first pass; an option all the same.
        } else if (lower.contains(kControlKey)) {
            // After the key wherever it stands ("--control=" as well).
            options.controlSettings << argument.mid(lower.indexOf(kControlKey) + kControlKey.size());
        } else if (profileSeen && delimitersSeen && parametersSeen) {
            // Once a profile, delimiters and parameters have all been given, the first argument
            // without a known key ends this pass. A "-count=3" after it is not read.
            break;
        }
    }
    if (intervalText && !options.intervalSeconds)
        options.problems << QStringLiteral("--interval=%1: the interval is a number of seconds above 0 (such as 2 or 0.5).")
                                .arg(*intervalText);
    if (countText && options.runCount < 0)
        options.problems << QStringLiteral("--count=%1: the count is a whole number, 0 or more.").arg(*countText);
    if (timelapseText && !options.timelapseFps)
        options.problems
            << QStringLiteral("--timelapse=%1: the frame rate is a number of frames a second above 0 (such as 25).")
                   .arg(*timelapseText);
    if (!intervalText && (countText || timelapseText))
        options.problems << QStringLiteral("--count= and --timelapse= need --interval=SECONDS.");
    // Removes the -1 marker, which must stay until the count has been checked above.
    options.runCount = std::max(options.runCount, 0);
    if (!options.problems.isEmpty()) {
        // Nothing of a run that cannot be what was asked.
        options.intervalSeconds.reset();
        options.timelapseFps.reset();
        options.runCount = 0;
    }
    return options;
}

// The key must be in small letters. For "--Profile=My.ini" and "-profile=", the key is found at 1
// and is 9 long, so the value starts at 10: "My.ini". Without the key the result is a null string.
QString OptionValue(const QString &key, const QString &argument) {
    // Lower-casing ASCII letters keeps every character's place.
    const qsizetype at = AsciiLowerCase(argument).indexOf(key);
    return at < 0 ? QString() : argument.mid(at + key.size());
}

namespace {
bool IsQuote(QChar c) { return c == u'\'' || c == u'"'; }
}  // namespace

// Splits at the separator and at line breaks, but not inside quotes. The quotes stay in the pieces
// and empty pieces are dropped: with a comma, a,,'b,c' gives a and 'b,c'. A quote that is never
// closed runs to the end of the text.
QStringList SplitDelimited(const QString &text, QChar separator) {
    QStringList pieces;
    QString current;
    const auto flush = [&] {
        if (!current.isEmpty()) pieces << current;
        current.clear();
    };
    // A quote character given as separator separates nothing; only line breaks then split the
    // text.
    const bool separatorSeparates = !IsQuote(separator);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (IsQuote(c)) {
            current += c;
            ++i;
            while (i < text.size()) {
                if (text[i] == c) {
                    // Two quotes in a row inside a quoted part do not close it; both are kept, so
                    // 'it''s' stays one piece.
                    const bool doubled = i + 1 < text.size() && text[i + 1] == c;
                    current += c;
                    if (!doubled) {
                        ++i;
                        break;
                    }
                    current += c;
                    i += 2;
                    continue;
                }
                current += text[i++];
            }
            continue;
        }
        if ((separatorSeparates && c == separator) || c == u'\r' || c == u'\n') {
            flush();
        } else {
            current += c;
        }
        ++i;
    }
    flush();
    return pieces;
}

// With "," and "=", the text 3=abc,5=x sets values[3] to abc and values[5] to x. When a row
// appears twice, the later pair wins. The list never grows.
void ApplyOverrides(QStringList &values, const QString &text, QChar pairSeparator,
                    QChar valueSeparator) {
    for (const QString &item : SplitDelimited(text, pairSeparator)) {
        const QStringList parts = SplitDelimited(item, valueSeparator);
        // Since empty pieces are dropped, "3=" yields one part and is skipped, as is "3=a=b" with
        // three. Quoting the value as 'a=b' keeps it whole, quotes included.
        if (parts.size() != 2) continue;
        // A row that is not a number becomes 0, which the next test rejects; row 0 can therefore
        // not be overridden.
        const int row = TryStrToInt(parts[0]).value_or(0);
        if (row > 0 && row < values.size()) values[row] = parts[1];
    }
}
