/*
 * Turns bytes into text and back without losing those that are not valid UTF-8. Decoding
 * alternates between valid runs, handed to Qt's decoder, and single stray bytes, each mapped to
 * one lone low surrogate. Encoding and display find those units again through IsKeptByte, so the
 * mapping and that test must change together.
 */
#include "base/KeptBytes.h"

#include <QStringDecoder>

namespace {

constexpr char16_t kKeptByteBase = 0xDC00;   // bytes 0x80..0xFF: U+DC80..U+DCFF

// The length of the valid UTF-8 sequence at bytes[i] (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF), or 0.
int Utf8SequenceLength(QByteArrayView bytes, qsizetype i) {
    // Reads past the end give 0, which is no continuation byte, so a sequence cut off by the end
    // of the input yields 0.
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

}  // namespace

bool IsKeptByte(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    // A low surrogate after a high one is half of a real pair: U+1F480 is D83D DC80, and its DC80
    // is no kept byte.
    return c >= kKeptByteBase + 0x80 && c <= kKeptByteBase + 0xFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

QString DecodeKeepingBytes(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype runStart = i;
        while (i < bytes.size()) {
            const int length = Utf8SequenceLength(bytes, i);
            if (length == 0) break;
            i += length;
        }
        if (i > runStart) {
            // Without this flag the decoder would drop a leading EF BB BF, and encoding could not
            // give it back.
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
            text += decoder.decode(bytes.sliced(runStart, i - runStart));
        }
        // Only one byte is consumed, so the scan resumes right after it: 0xE9 becomes U+DCE9.
        if (i < bytes.size()) text += QChar(char16_t(kKeptByteBase + uchar(bytes[i++])));
    }
    return text;
}

QByteArray EncodeKeepingBytes(QStringView text) {
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsKeptByte(text, i)) continue;
        bytes += text.sliced(runStart, i - runStart).toUtf8();
        bytes += char(text[i].unicode() - kKeptByteBase);
        runStart = i + 1;
    }
    // The tail after the last kept byte, or the whole text if there was none.
    bytes += text.sliced(runStart).toUtf8();
    return bytes;
}

QString KeptBytesForDisplay(const QString &text) {
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (IsKeptByte(text, i)) shown[i] = QChar::ReplacementCharacter;
    return shown;
}
