#pragma once
// Shared by the harnesses: turning fuzz bytes into texts, and failing a check
// so that libFuzzer keeps the input that broke it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

inline QByteArray Bytes(const std::uint8_t *data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// The bytes as a text: UTF-8 when the first byte is even, raw UTF-16 code
// units after it when it is odd. The second form reaches what no decoder gives
// (lone surrogates, any QChar), the first what files and command lines give.
inline QString Text(const QByteArray &bytes) {
    if (bytes.isEmpty()) return {};
    const QByteArray rest = bytes.mid(1);
    if ((static_cast<unsigned char>(bytes[0]) & 1) == 0) return QString::fromUtf8(rest);
    QString text(rest.size() / 2, Qt::Uninitialized);
    std::memcpy(text.data(), rest.constData(), static_cast<std::size_t>(text.size()) * 2);
    return text;
}

// Pieces of the bytes split at `separator`, as texts decoded from UTF-8.
inline QStringList Pieces(const QByteArray &bytes, char separator) {
    QStringList pieces;
    for (const QByteArray &piece : bytes.split(separator)) pieces << QString::fromUtf8(piece);
    return pieces;
}

inline std::string Quoted(const QString &text) {
    return '"' + text.toStdString() + '"';
}

[[noreturn]] inline void Fail(const char *what, const std::string &detail = {}) {
    std::fprintf(stderr, "\nfuzz check failed: %s\n%s\n", what, detail.c_str());
    std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                     \
    do {                                                                  \
        if (!(condition)) ::fuzz::Fail(#condition, (detail));            \
    } while (false)
