// The language-file reader: line splitting, separator-line normalising and
// section cutting on any bytes.

#include "FuzzSupport.h"

#include "localization/LanguageText.h"


namespace {

// The same lines by another route: one kind of break, then a plain split.
QStringList ReferenceLines(const QByteArray &bytes) {
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

std::string Show(const QByteArray &bytes) { return bytes.toHex().toStdString(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    QStringList lines = SplitLanguageLines(bytes);
    FUZZ_CHECK(lines == ReferenceLines(bytes), Show(bytes));

    // The dump of these lines reads back as the same lines (a line 1 that
    // begins with a byte-order mark loses it, as any file's would).
    if (lines.isEmpty() || !lines.first().startsWith(QChar(0xFEFF)))
        FUZZ_CHECK(SplitLanguageLines(LanguageDumpBytes(lines)) == lines, Show(bytes));

    const QStringList read = lines;
    NormalizeSeparatorLines(lines, kSeparatorLine);
    FUZZ_CHECK(lines.size() == read.size(), Show(bytes));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (read[i].contains(kSeparatorLine)) FUZZ_CHECK(lines[i] == kSeparatorLine, Show(bytes));
        else FUZZ_CHECK(lines[i] == read[i], Show(bytes));
    }

    // The sections and their boundary lines make up the whole text, in order.
    FUZZ_CHECK(ExtractSection(lines, 0).isEmpty(), Show(bytes));
    if (lines.isEmpty()) {
        FUZZ_CHECK(ExtractSection(lines, 1).isEmpty(), Show(bytes));
        return 0;
    }
    const qsizetype boundaries = lines.count(lines.first());
    if (boundaries > 64) return 0;   // keeps each run short
    QStringList rebuilt;
    for (int n = 1; n <= boundaries; ++n) rebuilt << lines.first() << ExtractSection(lines, n);
    FUZZ_CHECK(rebuilt == lines, Show(bytes));
    FUZZ_CHECK(ExtractSection(lines, static_cast<int>(boundaries) + 1).isEmpty(), Show(bytes));
    return 0;
}
