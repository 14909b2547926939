#include "localization/LanguageText.h"

#include "base/LensoraError.h"

#include <QFile>
#include <QStringDecoder>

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

namespace {

constexpr char16_t kKeptByteBase = 0xDC00;   // bytes 0x80..0xFF: U+DC80..U+DCFF

bool IsKeptByte(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    return c >= kKeptByteBase + 0x80 && c <= kKeptByteBase + 0xFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

// The length of the valid UTF-8 sequence at bytes[i] (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0.
int Utf8SequenceLength(const QByteArray &bytes, qsizetype i) {
    const auto at = [&](qsizetype k) { return k < bytes.size() ? uchar(bytes[k]) : uchar(0); };
    const auto continues = [](uchar c, uchar low = 0x80, uchar high = 0xBF) { return c >= low && c <= high; };
    const uchar lead = at(i);
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return continues(at(i + 1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
        const uchar high = lead == 0xED ? 0x9F : 0xBF;
        return continues(at(i + 1), low, high) && continues(at(i + 2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uchar low = lead == 0xF0 ? 0x90 : 0x80;
        const uchar high = lead == 0xF4 ? 0x8F : 0xBF;
        return continues(at(i + 1), low, high) && continues(at(i + 2)) && continues(at(i + 3)) ? 4 : 0;
    }
    return 0;
}

// UTF-8 with every byte outside a valid sequence kept as U+DC00 plus the byte.
QString DecodeKeepingBytes(const QByteArray &bytes, qsizetype from) {
    QString text;
    text.reserve(bytes.size() - from);
    qsizetype i = from;
    while (i < bytes.size()) {
        const qsizetype runStart = i;
        while (i < bytes.size()) {
            const int length = Utf8SequenceLength(bytes, i);
            if (length == 0) break;
            i += length;
        }
        if (i > runStart) {
            // A byte-order mark inside the text is a character like any other.
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
            text += decoder.decode(QByteArrayView(bytes).sliced(runStart, i - runStart));
        }
        if (i < bytes.size()) text += QChar(char16_t(kKeptByteBase + uchar(bytes[i++])));
    }
    return text;
}

QByteArray EncodeKeepingBytes(QStringView line) {
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (!IsKeptByte(line, i)) continue;
        bytes += line.sliced(runStart, i - runStart).toUtf8();
        bytes += char(line[i].unicode() - kKeptByteBase);
        runStart = i + 1;
    }
    bytes += line.sliced(runStart).toUtf8();
    return bytes;
}

}  // namespace

QString LanguageLineForDisplay(const QString &line) {
    QString shown = line;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (IsKeptByte(line, i)) shown[i] = QChar::ReplacementCharacter;
    return shown;
}

QStringList LanguageLinesForDisplay(const QStringList &lines) {
    QStringList shown;
    shown.reserve(lines.size());
    for (const QString &line : lines) shown << LanguageLineForDisplay(line);
    return shown;
}

QStringList SplitLanguageLines(const QByteArray &bytes) {
    // Only the file's own byte-order mark goes; CR and LF never occur inside
    // a UTF-8 sequence, and kept bytes are 0x80 and above.
    const QString text = DecodeKeepingBytes(bytes, bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0);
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
