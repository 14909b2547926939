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
std::unique_ptr<void, DecoderDeleter> &ThreadDecoder() {
    thread_local std::unique_ptr<void, DecoderDeleter> decoder(tjInitDecompress());
    return decoder;
}

tjhandle Decoder() { return ThreadDecoder().get(); }

// After a call that failed the decompressor is made anew: libjpeg-turbo 2.1
// leaves one whose header read failed (an unknown marker, headers without a
// scan) failing every later frame with the same error.
void ForgetDecoder() { ThreadDecoder().reset(tjInitDecompress()); }

// No camera sends larger frames (8192x8192); a header claiming more is taken
// for corrupt data rather than allocating gigabytes for it.
constexpr qint64 kMostPixels = qint64(1) << 26;

// The smallest of libjpeg-turbo's 1/8, 1/4, 1/2, 1 scales that keeps the
// picture at least `atLeast` in both directions.
QSize ScaledSize(const JpegHeader &header, QSize atLeast) {
    for (int denominator : {8, 4, 2}) {
        const tjscalingfactor factor{1, denominator};
        const QSize scaled(TJSCALED(header.size.width(), factor), TJSCALED(header.size.height(), factor));
        if (!atLeast.isEmpty() && scaled.width() >= atLeast.width() && scaled.height() >= atLeast.height())
            return scaled;
    }
    return header.size;
}

// After a decode that completed with a warning: whether the picture is whole.
// Many webcams put stray bytes before the end marker of intact frames; every
// other warning (data cut short, a bad Huffman code, ...) leaves part of the
// picture grey or garbled.
bool HarmlessWarning(tjhandle decoder) {
    return tjGetErrorCode(decoder) == TJERR_WARNING &&
           std::strstr(tjGetErrorStr2(decoder), "extraneous bytes before marker") != nullptr;
}

// The layout that holds the JPEG's planes as they are decoded; BGRx (decoded
// with colour conversion) where no planar layout matches.
PixelLayout PlanesLayout(const JpegHeader &header) {
    if (header.colorspace == TJCS_GRAY) return PixelLayout::Gray8;
    if (header.colorspace != TJCS_YCbCr) return PixelLayout::BGRx;
    switch (header.subsampling) {
    case TJSAMP_420: return PixelLayout::I420;
    case TJSAMP_422: return PixelLayout::I422;
    case TJSAMP_444: return PixelLayout::I444;
    case TJSAMP_411: return PixelLayout::I411;
    default: return PixelLayout::BGRx;
    }
}

// Rows of whole cache lines' worth of pixels for the SIMD rows that read them.
int PaddedStride(int bytes) { return (bytes + 31) / 32 * 32; }

// A picture of `size` in `layout`, its planes laid out one after the other
// as libjpeg-turbo writes them (a plane's rows padded to its sampling), in
// fresh memory; null when there is none.
PlanarPicture NewPicture(PixelLayout layout, QSize size, int subsampling) {
    PlanarPicture picture;
    PlanarView &view = picture.view;
    view.layout = layout;
    view.size = size;
    // As JFIF says and cameras encode.
    view.matrix = ColorMatrix::BT601;
    view.range = ColorRange::Full;
    const int planes = layout == PixelLayout::BGRx || layout == PixelLayout::Gray8 ? 1 : 3;
    int rows[3] = {};
    for (int i = 0; i < planes; ++i) {
        if (layout == PixelLayout::BGRx) {
            view.strides[i] = size.width() * 4;
            rows[i] = size.height();
        } else {
            view.strides[i] = PaddedStride(tjPlaneWidth(i, size.width(), subsampling));
            rows[i] = tjPlaneHeight(i, size.height(), subsampling);
        }
        if (view.strides[i] <= 0 || rows[i] <= 0) return {};
        picture.bytes += std::size_t(view.strides[i]) * std::size_t(rows[i]);
    }
    picture.memory = PlanarPicture::Allocate(picture.bytes);
    if (!picture.memory) return {};
    uchar *next = picture.memory.get();
    for (int i = 0; i < planes; ++i) {
        view.planes[i] = next;
        next += std::size_t(view.strides[i]) * std::size_t(rows[i]);
    }
    return picture;
}

}  // namespace

std::optional<JpegHeader> ReadJpegHeader(const uchar *data, std::size_t size) {
    tjhandle decoder = Decoder();
    if (decoder == nullptr || data == nullptr || size == 0) return std::nullopt;
    int width = 0, height = 0;
    JpegHeader header;
    if (tjDecompressHeader3(decoder, data, static_cast<unsigned long>(size), &width, &height, &header.subsampling,
                            &header.colorspace) != 0) {
        ForgetDecoder();
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || qint64(width) * height > kMostPixels) return std::nullopt;
    header.size = QSize(width, height);
    return header;
}

PlanarPicture DecodeJpeg(const uchar *data, std::size_t size, QSize atLeast) {
    const std::optional<JpegHeader> header = ReadJpegHeader(data, size);
    return header ? DecodeJpeg(data, size, *header, atLeast) : PlanarPicture();
}

PlanarPicture DecodeJpeg(const uchar *data, std::size_t size, const JpegHeader &header, QSize atLeast) {
    tjhandle decoder = Decoder();
    if (decoder == nullptr) return {};
    const QSize scaled = ScaledSize(header, atLeast);
    const PixelLayout layout = PlanesLayout(header);
    PlanarPicture picture = NewPicture(layout, scaled, header.subsampling);
    if (!picture) return {};
    // FASTDCT as GStreamer's jpegdec does by default, for the whole size
    // only: decoding the planes of a 4:2:0 frame at half its size, libjpeg-
    // turbo 2.1 runs the chroma through the fast IDCT's tables but the scaled
    // IDCT, and the colours come out about four times too strong (the scaled
    // IDCTs ignore the flag anyway). Cameras send no progressive JPEG, so a
    // flood of scans is not waited for.
    const int flags = (scaled == header.size ? TJFLAG_FASTDCT : 0) | TJFLAG_LIMITSCANS;
    const auto jpegSize = static_cast<unsigned long>(size);
    PlanarView &view = picture.view;
    int result = 0;
    if (layout == PixelLayout::BGRx) {
        result = tjDecompress2(decoder, data, jpegSize, const_cast<uchar *>(view.planes[0]), scaled.width(),
                               view.strides[0], scaled.height(), TJPF_BGRX, flags);
    } else {
        unsigned char *planes[3] = {};
        for (int i = 0; i < 3; ++i) planes[i] = const_cast<uchar *>(view.planes[i]);
        result = tjDecompressToYUVPlanes(decoder, data, jpegSize, planes, scaled.width(), view.strides,
                                         scaled.height(), flags);
    }
    if (result != 0 && !HarmlessWarning(decoder)) {
        ForgetDecoder();
        return {};
    }
    return picture;
}
