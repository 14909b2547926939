#include "platform/capture/JpegDecode.h"

#include <turbojpeg.h>

#include <cstring>
#include <memory>

namespace {

struct DecoderDeleter {
    void operator()(void *handle) const { tjDestroy(handle); }
};

// One decompressor per thread: making one allocates, using one is not for
// two threads at once.
tjhandle Decoder() {
    thread_local std::unique_ptr<void, DecoderDeleter> decoder(tjInitDecompress());
    return decoder.get();
}

struct Header {
    int width = 0;
    int height = 0;
};

// No camera sends larger frames (8192x8192); a header claiming more is taken
// for corrupt data rather than allocating gigabytes for it.
constexpr qint64 kMostPixels = qint64(1) << 26;

bool ReadHeader(tjhandle decoder, const uchar *data, std::size_t size, Header &header) {
    if (decoder == nullptr || data == nullptr || size == 0) return false;
    int subsampling = 0, colorspace = 0;
    return tjDecompressHeader3(decoder, data, static_cast<unsigned long>(size), &header.width, &header.height,
                               &subsampling, &colorspace) == 0 &&
           header.width > 0 && header.height > 0 && qint64(header.width) * header.height <= kMostPixels;
}

// The smallest of libjpeg-turbo's 1/8, 1/4, 1/2, 1 scales that keeps the
// picture at least `atLeast` in both directions.
QSize ScaledSize(const Header &header, QSize atLeast) {
    for (int denominator : {8, 4, 2}) {
        const tjscalingfactor factor{1, denominator};
        const QSize scaled(TJSCALED(header.width, factor), TJSCALED(header.height, factor));
        if (!atLeast.isEmpty() && scaled.width() >= atLeast.width() && scaled.height() >= atLeast.height())
            return scaled;
    }
    return {header.width, header.height};
}

// After a decode that completed with a warning: whether the picture is whole.
// Many webcams put stray bytes before the end marker of intact frames; every
// other warning (data cut short, a bad Huffman code, ...) leaves part of the
// picture grey or garbled.
bool HarmlessWarning(tjhandle decoder) {
    return tjGetErrorCode(decoder) == TJERR_WARNING &&
           std::strstr(tjGetErrorStr2(decoder), "extraneous bytes before marker") != nullptr;
}

}  // namespace

QSize JpegSize(const uchar *data, std::size_t size) {
    Header header;
    return ReadHeader(Decoder(), data, size, header) ? QSize(header.width, header.height) : QSize();
}

QImage DecodeJpeg(const uchar *data, std::size_t size, QSize atLeast) {
    tjhandle decoder = Decoder();
    Header header;
    if (!ReadHeader(decoder, data, size, header)) return {};
    const QSize scaled = ScaledSize(header, atLeast);
    QImage picture(scaled, QImage::Format_RGB32);
    if (picture.isNull()) return {};   // out of memory
    // BGRX is Qt's RGB32 in memory on a little-endian machine; libjpeg-turbo
    // fills X with 0xff. FASTDCT as GStreamer's jpegdec does by default;
    // cameras send no progressive JPEG, so a flood of scans is not waited for.
    const int flags = TJFLAG_FASTDCT | TJFLAG_LIMITSCANS;
    if (tjDecompress2(decoder, data, static_cast<unsigned long>(size), picture.bits(), scaled.width(),
                      static_cast<int>(picture.bytesPerLine()), scaled.height(), TJPF_BGRX, flags) != 0 &&
        !HarmlessWarning(decoder))
        return {};
    return picture;
}
