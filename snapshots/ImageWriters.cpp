#include "snapshots/ImageWriters.h"

#include "base/LensoraError.h"
#include "platform/AtomicFile.h"

#include <png.h>
#include <zlib.h>

#include <functional>

int ClampJpegQuality(int qualityPercent) {
    if (qualityPercent < 1) return 1;
    if (qualityPercent > 100) return 100;
    return qualityPercent;
}

PngSettings DefaultPngSettings() {
    // zlib ignores the level (other than 0) with Z_RLE.
    return {1, PNG_FILTER_SUB, Z_RLE};
}

namespace {

// Encodes first, so an encoder failure leaves the target untouched, then
// writes the whole file (the writer names the file in its own errors).
void EncodeAndWrite(const QString &path, const std::function<QByteArray()> &encode) {
    QByteArray bytes;
    try {
        bytes = encode();
    } catch (const LensoraError &error) {
        throw LensoraError(QStringLiteral("Cannot write \"%1\": %2").arg(path, error.text()));
    }
    // An existing shot is replaced without asking, also in a folder where no
    // new file may be made.
    WriteFileReplacing(path, bytes);
}

}  // namespace

void WriteBmp(const QImage &image, const QString &path) {
    EncodeAndWrite(path, [&] { return EncodeBmp(image); });
}

void WriteJpeg(const QImage &image, const QString &path, int qualityPercent) {
    EncodeAndWrite(path, [&] { return EncodeJpeg(image, qualityPercent); });
}

void WritePng(const QImage &image, const QString &path) {
    EncodeAndWrite(path, [&] { return EncodePng(image); });
}
