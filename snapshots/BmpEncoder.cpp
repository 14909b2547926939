// Our own BMP writer: 24-bit BI_RGB with a BITMAPINFOHEADER, rows bottom-up and
// padded to 4 bytes, whatever the picture's format; one pass into memory.

#include "snapshots/ImageWriters.h"

#include "base/LensoraError.h"
#include "snapshots/EncoderSupport.h"

#include <libyuv.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;

void Put16(char *&at, std::uint16_t value) {
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>(value >> 8);
    at += 2;
}

void Put32(char *&at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    at += 4;
}

void PutHeaders(char *at, const QImage &image, std::uint32_t pixelBytes) {
    *at++ = 'B';
    *at++ = 'M';
    Put32(at, kPixelOffset + pixelBytes);
    Put32(at, 0);   // two reserved words
    Put32(at, kPixelOffset);
    Put32(at, kInfoHeaderSize);
    Put32(at, static_cast<std::uint32_t>(image.width()));
    Put32(at, static_cast<std::uint32_t>(image.height()));   // positive: bottom-up
    Put16(at, 1);    // planes
    Put16(at, 24);   // bits per pixel
    Put32(at, 0);    // BI_RGB
    Put32(at, pixelBytes);
    Put32(at, static_cast<std::uint32_t>(image.dotsPerMeterX()));
    Put32(at, static_cast<std::uint32_t>(image.dotsPerMeterY()));
    Put32(at, 0);    // colours used
    Put32(at, 0);    // important colours
}

}  // namespace

QByteArray EncodeBmp(const QImage &image) {
    const EncoderInput input = PrepareEncoderInput(image);
    const QImage &pixels = input.image;
    const std::uint64_t width = static_cast<std::uint64_t>(pixels.width());
    const std::uint64_t rowBytes = (width * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t pixelBytes = rowBytes * static_cast<std::uint64_t>(pixels.height());
    if (kPixelOffset + pixelBytes > std::numeric_limits<std::uint32_t>::max()) {
        throw LensoraError(QStringLiteral("the picture is too large for a BMP file"));
    }

    QByteArray file(static_cast<qsizetype>(kPixelOffset + pixelBytes), Qt::Uninitialized);
    PutHeaders(file.data(), pixels, static_cast<std::uint32_t>(pixelBytes));
    // libyuv's SIMD rows; a negative height reads the picture bottom-up.
    // BMP's bytes are B, G, R: libyuv's "RGB24". Ours are B, G, R, X ("ARGB")
    // or R, G, B ("RAW").
    auto *rows = reinterpret_cast<std::uint8_t *>(file.data() + kPixelOffset);
    const int height = pixels.height();
    const auto from = static_cast<int>(pixels.bytesPerLine());
    const auto to = static_cast<int>(rowBytes);
    if (input.bgrx) {
        libyuv::ARGBToRGB24(pixels.constBits(), from, rows, to, pixels.width(), -height);
    } else {
        libyuv::RAWToRGB24(pixels.constBits(), from, rows, to, pixels.width(), -height);
    }
    for (int y = 0; y < height; ++y) std::memset(rows + y * rowBytes + width * 3, 0, rowBytes - width * 3);
    return file;
}
