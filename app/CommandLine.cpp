/*
 * Turns the program's arguments into a CommandLineOptions and applies row overrides to a list of
 * texts. ReadCommandLine() goes over the arguments twice and only collects values; acting on them
 * is left to the caller. ApplyOverrides() uses SplitDelimited() at two levels, first to separate
 * the items and then to separate row from value. Quotes survive the first split, so they still
 * protect their content in the second.
 */
#include "app/CommandLine.h"

#include "base/IntegerSyntax.h"
#include "base/TextUtil.h"

namespace {
// The keys must be written in small letters: they are searched for in lower-cased arguments, and a
// capital here would never match.
const QString kDumpKey = QStringLiteral("-dump_default_language");
const QString kListDevicesKey = QStringLiteral("-list_devices");
const QString kProfileKey = QStringLiteral("-profile=");
const QString kScreenshotKey = QStringLiteral("-screenshot=");
const QString kDelimitersKey = QStringLiteral("-delimiters=");
const QString kParametersKey = QStringLiteral("-parameters=");
const QString kRecordKey = QStringLiteral("-record=");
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
    }

    bool profileSeen = false;
    bool delimitersSeen = false;
    bool parametersSeen = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const QString lower = AsciiLowerCase(argument);
        // The first matching key in this chain takes the argument, so one argument sets at most
        // one of these options.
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
        } else if (profileSeen && delimitersSeen && parametersSeen) {
            // An example: after "-profile=a", "-delimiters=,=" and "-parameters=1=x", the argument
            // "foo" ends the loop and a later "-record=5" is not read. The first pass has no such
            // stop, so "-list_devices" still counts there.
            break;
        }
    }
    return options;
}

QString OptionValue(const QString &key, const QString &argument) {
    // For "-record=5" the key has 8 characters, which leaves "5".
    return argument.size() > key.size() ? argument.mid(key.size()) : QString();
}

namespace {
bool IsQuote(QChar c) { return c == u'\'' || c == u'"'; }
}  // namespace

QStringList SplitDelimited(const QString &text, QChar separator) {
    QStringList pieces;
    QString current;
    const auto flush = [&] {
        if (!current.isEmpty()) pieces << current;
        current.clear();
    };
    const bool separatorSeparates = !IsQuote(separator);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (IsQuote(c)) {
            current += c;
            ++i;
            // Copies up to and including the closing quote. In 'it''s' the doubled quote is copied
            // as a pair and the stretch goes on; a quote that is never closed runs to the end of
            // the text.
            while (i < text.size()) {
                if (text[i] == c) {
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
            // `i` already stands after the quoted stretch, so the step at the end of the loop must
            // be skipped.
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

void ApplyOverrides(QStringList &values, const QString &text, QChar pairSeparator,
                    QChar valueSeparator) {
    for (const QString &item : SplitDelimited(text, pairSeparator)) {
        const QStringList parts = SplitDelimited(item, valueSeparator);
        // Empty pieces are dropped, so "3=" has one part and cannot blank a row. "3=a=b" has three
        // parts and is skipped too, while "3='a=b'" has two and keeps its quotes.
        if (parts.size() != 2) continue;
        // Text that is no integer becomes row 0, which the range test below rejects along with
        // negative rows.
        const int row = TryStrToInt(parts[0]).value_or(0);
        if (row > 0 && row < values.size()) values[row] = parts[1];
    }
}
