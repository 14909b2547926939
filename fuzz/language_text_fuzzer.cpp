// The language-file reader: line splitting, separator-line normalising and
// section cutting on any bytes.

#include "FuzzSupport.h"

#include "localization/LanguageText.h"


namespace {

// The same lines by another route: the bytes (without the file's byte-order
// mark) split at one kind of break. Each read line must hold exactly its
// bytes, invalid UTF-8 included.
QList<QByteArray> ReferenceLines(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    bytes.replace("\r\n", "\n").replace('\r', '\n');
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

std::string Show(const QByteArray &bytes) { return bytes.toHex().toStdString(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    QStringList lines = SplitLanguageLines(bytes);
    const QList<QByteArray> reference = ReferenceLines(bytes);
    FUZZ_CHECK(lines.size() == reference.size(), Show(bytes));
    for (qsizetype i = 0; i < lines.size(); ++i)
        FUZZ_CHECK(LanguageDumpBytes({lines[i]}) == reference[i] + "\r\n", Show(bytes));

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
