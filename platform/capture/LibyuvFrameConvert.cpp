#include "platform/capture/LibyuvFrameConvert.h"

#include <libyuv.h>
#include <libyuv/row.h>

#include <cstdint>
#include <vector>

namespace {

using libyuv::YuvConstants;

// The coefficients for the picture's matrix and range. libyuv's limited-range
// BT.709 and BT.2020 tables lose up to 13 levels of strong blues (their blue
// factor does not fit its fixed point), so those stay with the back end's
// converter; the others land within 6 levels of the picture (GStreamer's
// converter: 9).
const YuvConstants *ConstantsFor(ColorMatrix matrix, ColorRange range) {
    const bool full = range == ColorRange::Full;
    const bool limited = range == ColorRange::Limited;
    switch (matrix) {
    case ColorMatrix::BT601:
        if (full) return &libyuv::kYuvJPEGConstants;
        return limited ? &libyuv::kYuvI601Constants : nullptr;
    case ColorMatrix::BT709: return full ? &libyuv::kYuvF709Constants : nullptr;
    case ColorMatrix::BT2020: return full ? &libyuv::kYuvV2020Constants : nullptr;
    default: return nullptr;
    }
}

// libyuv's own YUY2ToARGB and UYVYToARGB know BT.601 only; their rows take
// any coefficients, so pick the row the way libyuv does.
using PackedRow = void (*)(const std::uint8_t *, std::uint8_t *, const YuvConstants *, int);

PackedRow PackedRowFor(PixelLayout layout) {
    const bool yuy2 = layout == PixelLayout::YUY2;
#if defined(HAS_YUY2TOARGBROW_AVX2) && defined(HAS_UYVYTOARGBROW_AVX2)
    if (libyuv::TestCpuFlag(libyuv::kCpuHasAVX2))
        return yuy2 ? libyuv::YUY2ToARGBRow_Any_AVX2 : libyuv::UYVYToARGBRow_Any_AVX2;
#endif
#if defined(HAS_YUY2TOARGBROW_SSSE3) && defined(HAS_UYVYTOARGBROW_SSSE3)
    if (libyuv::TestCpuFlag(libyuv::kCpuHasSSSE3))
        return yuy2 ? libyuv::YUY2ToARGBRow_Any_SSSE3 : libyuv::UYVYToARGBRow_Any_SSSE3;
#endif
#if defined(HAS_YUY2TOARGBROW_NEON) && defined(HAS_UYVYTOARGBROW_NEON)
    if (libyuv::TestCpuFlag(libyuv::kCpuHasNEON))
        return yuy2 ? libyuv::YUY2ToARGBRow_Any_NEON : libyuv::UYVYToARGBRow_Any_NEON;
#endif
    return yuy2 ? libyuv::YUY2ToARGBRow_C : libyuv::UYVYToARGBRow_C;
}

// How the chroma of a layout is subsampled: log2 of the pixels across and
// down that share one sample.
struct Subsampling {
    int across = 0;
    int down = 0;
};

Subsampling ChromaOf(PixelLayout layout) {
    switch (layout) {
    case PixelLayout::I420:
    case PixelLayout::NV12:
    case PixelLayout::NV21: return {1, 1};
    case PixelLayout::I422:
    case PixelLayout::YUY2:
    case PixelLayout::UYVY: return {1, 0};
    case PixelLayout::I411: return {2, 0};
    default: return {};
    }
}

// Where the part starts in plane `plane`, whose samples (or pixel pairs, for
// packed 4:2:2) are `step` bytes and are subsampled by `sub`.
const std::uint8_t *PartStart(const PlanarView &picture, int plane, Subsampling sub, int step, const QRect &part) {
    const int row = part.y() >> sub.down;
    const int column = part.x() >> sub.across;
    return picture.planes[plane] + static_cast<qsizetype>(row) * picture.strides[plane] + column * step;
}

// The part at its own size.
bool ConvertPart(const PlanarView &picture, const QRect &part, uchar *bits, qsizetype bytesPerLine) {
    if (picture.interlaced) return false;
    const PixelLayout layout = picture.layout;
    // A part starting inside a chroma sample would need a half sample.
    const Subsampling chroma = ChromaOf(layout);
    if (part.x() % (1 << chroma.across) != 0 || part.y() % (1 << chroma.down) != 0) return false;
    const int width = part.width();
    const int height = part.height();
    const int dstStride = static_cast<int>(bytesPerLine);
    const int *stride = picture.strides;
    const Subsampling whole;

    if (layout == PixelLayout::RGB24) {   // bytes R, G, B: libyuv's RAW
        return libyuv::RAWToARGB(PartStart(picture, 0, whole, 3, part), stride[0], bits, dstStride, width,
                                 height) == 0;
    }
    if (layout == PixelLayout::BGR24) {   // bytes B, G, R: libyuv's RGB24
        return libyuv::RGB24ToARGB(PartStart(picture, 0, whole, 3, part), stride[0], bits, dstStride, width,
                                   height) == 0;
    }

    const YuvConstants *constants = ConstantsFor(picture.matrix, picture.range);
    if (constants == nullptr) return false;
    // The three-plane layouts differ only in their chroma subsampling.
    const auto planar = [&](auto convert) {
        return convert(PartStart(picture, 0, whole, 1, part), stride[0], PartStart(picture, 1, chroma, 1, part),
                       stride[1], PartStart(picture, 2, chroma, 1, part), stride[2], bits, dstStride, constants,
                       width, height) == 0;
    };
    // Luma, then interleaved chroma pairs (U, V or V, U).
    const auto twoPlanes = [&](auto convert) {
        return convert(PartStart(picture, 0, whole, 1, part), stride[0], PartStart(picture, 1, chroma, 2, part),
                       stride[1], bits, dstStride, constants, width, height) == 0;
    };
    switch (layout) {
    case PixelLayout::YUY2:
    case PixelLayout::UYVY: {
        const PackedRow row = PackedRowFor(layout);
        const std::uint8_t *from = PartStart(picture, 0, chroma, 4, part);
        for (int y = 0; y < height; ++y) {
            row(from + static_cast<qsizetype>(y) * stride[0], bits + y * bytesPerLine, constants, width);
        }
        return true;
    }
    case PixelLayout::I420: return planar(libyuv::I420ToARGBMatrix);
    case PixelLayout::I422: return planar(libyuv::I422ToARGBMatrix);
    case PixelLayout::I444: return planar(libyuv::I444ToARGBMatrix);
    case PixelLayout::NV12: return twoPlanes(libyuv::NV12ToARGBMatrix);
    case PixelLayout::NV21: return twoPlanes(libyuv::NV21ToARGBMatrix);
    default:
        return false;
    }
}

}  // namespace

bool ConvertWithLibyuv(const PlanarView &picture, const QRect &part, QSize size, uchar *bits,
                       qsizetype bytesPerLine) {
    if (part.size() == size) return ConvertPart(picture, part, bits, bytesPerLine);
    // Scaled: converted at the part's size into this thread's scratch
    // picture, then scaled into place. The scratch stays, as fresh memory for
    // every frame would cost more than converting it.
    thread_local std::vector<std::uint8_t> scratch;
    const qsizetype stride = qsizetype(part.width()) * 4;
    scratch.resize(static_cast<std::size_t>(stride * part.height()));
    if (!ConvertPart(picture, part, scratch.data(), stride)) return false;
    return libyuv::ARGBScale(scratch.data(), static_cast<int>(stride), part.width(), part.height(), bits,
                             static_cast<int>(bytesPerLine), size.width(), size.height(), libyuv::kFilterNone) == 0;
}
