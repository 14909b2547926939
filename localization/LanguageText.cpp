#include "localization/LanguageText.h"

#include "base/KeptBytes.h"
#include "base/LensoraError.h"

#include <QFile>

#include <mutex>

// The resource lives in this static library; a program that links it
// statically must register it once before the first lookup.
static void InitLanguageResources() {
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(lensora_languages); });
}

QStringList ExtractSection(const QStringList &lines, int n) {
    QStringList section;
    if (n < 1 || lines.isEmpty()) return section;
    const QString &boundary = lines.first();
    int boundaries = 0;
    for (const QString &line : lines) {
        if (line == boundary) {
            if (boundaries == n) break;
            ++boundaries;
        } else if (boundaries == n) {
            section << line;
        }
    }
    return section;
}

void NormalizeSeparatorLines(QStringList &lines, QStringView separator) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        if (lines[i] != separator && lines[i].contains(separator)) lines[i] = separator.toString();
    }
}

QString LanguageLineForDisplay(const QString &line) { return KeptBytesForDisplay(line); }

QStringList LanguageLinesForDisplay(const QStringList &lines) {
    QStringList shown;
    shown.reserve(lines.size());
    for (const QString &line : lines) shown << LanguageLineForDisplay(line);
    return shown;
}

QStringList SplitLanguageLines(const QByteArray &bytes) {
    // Only the file's own byte-order mark goes; CR and LF never occur inside
    // a UTF-8 sequence, and kept bytes are 0x80 and above.
    const QString text = DecodeKeepingBytes(QByteArrayView(bytes).sliced(bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0));
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // The text after the last break, unless the break ended the file.
    if (start < size) lines << text.mid(start);
    return lines;
}

QStringList ReadLanguageFile(const QString &path) {
    QFile file(path);
    const auto fail = [&] {
        throw LensoraError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly)) fail();
    if (file.size() > kMaxLanguageFileBytes) return {};
    // One byte over the limit tells a file that grew, or a device without a
    // size, from one that fits.
    const QByteArray bytes = file.read(kMaxLanguageFileBytes + 1);
    if (file.error() != QFileDevice::NoError) fail();
    if (bytes.size() > kMaxLanguageFileBytes) return {};
    return SplitLanguageLines(bytes);
}

QStringList BuiltInLanguageText(QStringView code) {
    QString resource;
    if (code == u"Eng") resource = QStringLiteral(":/lensora/lang/Eng.lng");
    else if (code == u"Fre") resource = QStringLiteral(":/lensora/lang/Fre.lng");
    else if (code == u"Rus") resource = QStringLiteral(":/lensora/lang/Rus.lng");
    else return {};

    InitLanguageResources();
    QFile file(resource);
    // The texts are compiled in: failing to open one is a broken build.
    if (!file.open(QIODevice::ReadOnly))
        throw LensoraError(QStringLiteral("Cannot read \"%1\": %2").arg(resource, file.errorString()));
    return SplitLanguageLines(file.readAll());
}

QByteArray LanguageDumpBytes(const QStringList &lines) {
    QByteArray bytes;
    for (const QString &line : lines) {
        bytes += EncodeKeepingBytes(line);
        bytes += "\r\n";
    }
    return bytes;
}
