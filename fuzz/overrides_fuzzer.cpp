// The "-parameters=" splitter and the overrides it feeds, and OptionValue.
// Input: the pair separator, the value separator, then the text.

#include "FuzzSupport.h"

#include "app/CommandLine.h"

#include <algorithm>

namespace {

bool IsQuote(QChar c) { return c == u'\'' || c == u'"'; }

void CheckSplit(const QString &text, QChar separator) {
    const QStringList pieces = SplitDelimited(text, separator);
    qsizetype total = 0;
    for (const QString &piece : pieces) {
        FUZZ_CHECK(!piece.isEmpty(), fuzz::Quoted(text));
        total += piece.size();
    }
    FUZZ_CHECK(total <= text.size(), fuzz::Quoted(text));
    // Without quotes the splitter is a plain split at the separator, CR and LF.
    const bool quoted = std::any_of(text.begin(), text.end(), IsQuote);
    if (!quoted && !IsQuote(separator)) {
        QString unified = text;
        unified.replace(u'\r', separator).replace(u'\n', separator);
        FUZZ_CHECK(pieces == unified.split(separator, Qt::SkipEmptyParts), fuzz::Quoted(text));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2) return 0;
    const QChar pairSeparator = QChar::fromLatin1(static_cast<char>(data[0]));
    const QChar valueSeparator = QChar::fromLatin1(static_cast<char>(data[1]));
    const QString text = fuzz::Text(fuzz::Bytes(data + 2, size - 2));

    CheckSplit(text, pairSeparator);
    CheckSplit(text, valueSeparator);

    // Row 0 is never touched, the list keeps its length, and every value
    // written is one of the pieces.
    QStringList values;
    for (int row = 0; row <= 26; ++row) values << QStringLiteral("v%1").arg(row);
    const QStringList before = values;
    ApplyOverrides(values, text, pairSeparator, valueSeparator);
    FUZZ_CHECK(values.size() == before.size(), fuzz::Quoted(text));
    FUZZ_CHECK(values[0] == before[0], fuzz::Quoted(text));
    for (qsizetype row = 1; row < values.size(); ++row) {
        if (values[row] == before[row]) continue;
        bool found = false;
        for (const QString &item : SplitDelimited(text, pairSeparator))
            found = found || SplitDelimited(item, valueSeparator).value(1) == values[row];
        FUZZ_CHECK(found, fuzz::Quoted(text) + " row " + std::to_string(row));
    }

    for (const char *key : {"-profile=", "-screenshot=", "-delimiters=", "-parameters="}) {
        const QString k = QString::fromLatin1(key);
        FUZZ_CHECK(OptionValue(k, k + text) == text, fuzz::Quoted(text));
        FUZZ_CHECK(OptionValue(k, text.left(k.size())).isEmpty(), fuzz::Quoted(text));
    }
    return 0;
}
