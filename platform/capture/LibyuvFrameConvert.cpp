#include "platform/capture/LibyuvFrameConvert.h"

#include <libyuv.h>
#include <libyuv/row.h>

#include <cstdint>
#include <vector>

namespace {

using libyuv::YuvConstants;

// The coefficients for the frame's matrix and range. libyuv's limited-range
// BT.709 and BT.2020 tables lose up to 13 levels of strong blues (their blue
// factor does not fit its fixed point), so those stay with GStreamer; the
// others land within 6 levels of the picture (GStreamer's converter: 9).
const YuvConstants *ConstantsFor(const GstVideoColorimetry &colorimetry) {
    const bool full = colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255;
    const bool limited = colorimetry.range == GST_VIDEO_COLOR_RANGE_16_235;
    switch (colorimetry.matrix) {
    case GST_VIDEO_COLOR_MATRIX_BT601:
        if (full) return &libyuv::kYuvJPEGConstants;
        return limited ? &libyuv::kYuvI601Constants : nullptr;
    case GST_VIDEO_COLOR_MATRIX_BT709: return full ? &libyuv::kYuvF709Constants : nullptr;
    case GST_VIDEO_COLOR_MATRIX_BT2020: return full ? &libyuv::kYuvV2020Constants : nullptr;
    default: return nullptr;
    }
}

// libyuv's own YUY2ToARGB and UYVYToARGB know BT.601 only; their rows take
// any coefficients, so pick the row the way libyuv does.
using PackedRow = void (*)(const std::uint8_t *, std::uint8_t *, const YuvConstants *, int);

PackedRow PackedRowFor(GstVideoFormat format) {
    const bool yuy2 = format == GST_VIDEO_FORMAT_YUY2;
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

// Where the part starts in plane `plane`, whose pixels (or pixel pairs, for
// packed 4:2:2) are `step` bytes and whose subsampling is that of component
// `component`.
const std::uint8_t *PartStart(const GstVideoFrame &frame, int plane, int component, int step, const QRect &part) {
    const GstVideoFormatInfo *format = frame.info.finfo;
    const auto *data = static_cast<const std::uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane));
    const int row = part.y() >> format->h_sub[component];
    const int column = part.x() >> format->w_sub[component];
    return data + static_cast<qsizetype>(row) * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane) + column * step;
}

// The part at its own size.
bool ConvertPart(const GstVideoFrame &frame, const QRect &part, uchar *bits, qsizetype bytesPerLine) {
    const GstVideoInfo &info = frame.info;
    if (GST_VIDEO_INFO_INTERLACE_MODE(&info) != GST_VIDEO_INTERLACE_MODE_PROGRESSIVE) return false;
    const GstVideoFormatInfo *format = info.finfo;
    // A part starting inside a chroma sample would need a half sample.
    for (guint c = 0; c < format->n_components; ++c) {
        if (part.x() % (1 << format->w_sub[c]) != 0 || part.y() % (1 << format->h_sub[c]) != 0) return false;
    }
    const int width = part.width();
    const int height = part.height();
    const int dstStride = static_cast<int>(bytesPerLine);
    const auto stride = [&](int plane) { return GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane); };

    const GstVideoFormat id = GST_VIDEO_INFO_FORMAT(&info);
    if (id == GST_VIDEO_FORMAT_RGB) {   // bytes R, G, B: libyuv's RAW
        return libyuv::RAWToARGB(PartStart(frame, 0, 0, 3, part), stride(0), bits, dstStride, width, height) == 0;
    }
    if (id == GST_VIDEO_FORMAT_BGR) {   // bytes B, G, R: libyuv's RGB24
        return libyuv::RGB24ToARGB(PartStart(frame, 0, 0, 3, part), stride(0), bits, dstStride, width, height) == 0;
    }

    const YuvConstants *constants = ConstantsFor(info.colorimetry);
    if (constants == nullptr) return false;
    // Planar formats: the U and V planes by component, which covers YV12's order.
    const auto component = [&](int c) {
        const int plane = static_cast<int>(format->plane[c]);
        return PartStart(frame, plane, c, 1, part);
    };
    const auto componentStride = [&](int c) { return stride(static_cast<int>(format->plane[c])); };
    // The three-plane formats differ only in their chroma subsampling.
    const auto planar = [&](auto convert) {
        return convert(component(GST_VIDEO_COMP_Y), componentStride(GST_VIDEO_COMP_Y), component(GST_VIDEO_COMP_U),
                       componentStride(GST_VIDEO_COMP_U), component(GST_VIDEO_COMP_V),
                       componentStride(GST_VIDEO_COMP_V), bits, dstStride, constants, width, height) == 0;
    };
    // Luma, then interleaved chroma pairs (U, V or V, U).
    const auto twoPlanes = [&](auto convert) {
        return convert(PartStart(frame, 0, 0, 1, part), stride(0), PartStart(frame, 1, 1, 2, part), stride(1), bits,
                       dstStride, constants, width, height) == 0;
    };
    switch (id) {
    case GST_VIDEO_FORMAT_YUY2:
    case GST_VIDEO_FORMAT_UYVY: {
        const PackedRow row = PackedRowFor(id);
        const std::uint8_t *from = PartStart(frame, 0, 1, 4, part);
        for (int y = 0; y < height; ++y) {
            row(from + static_cast<qsizetype>(y) * stride(0), bits + y * bytesPerLine, constants, width);
        }
        return true;
    }
    case GST_VIDEO_FORMAT_I420:
    case GST_VIDEO_FORMAT_YV12: return planar(libyuv::I420ToARGBMatrix);
    case GST_VIDEO_FORMAT_Y42B: return planar(libyuv::I422ToARGBMatrix);
    case GST_VIDEO_FORMAT_Y444: return planar(libyuv::I444ToARGBMatrix);
    case GST_VIDEO_FORMAT_NV12: return twoPlanes(libyuv::NV12ToARGBMatrix);
    case GST_VIDEO_FORMAT_NV21: return twoPlanes(libyuv::NV21ToARGBMatrix);
    default:
        return false;
    }
}

}  // namespace

bool ConvertWithLibyuv(const GstVideoFrame &frame, const QRect &part, QSize size, uchar *bits,
                       qsizetype bytesPerLine) {
    if (part.size() == size) return ConvertPart(frame, part, bits, bytesPerLine);
    // Scaled: converted at the part's size into this thread's scratch
    // picture, then scaled into place. The scratch stays, as fresh memory for
    // every frame would cost more than converting it.
    thread_local std::vector<std::uint8_t> scratch;
    const qsizetype stride = qsizetype(part.width()) * 4;
    scratch.resize(static_cast<std::size_t>(stride * part.height()));
    if (!ConvertPart(frame, part, scratch.data(), stride)) return false;
    return libyuv::ARGBScale(scratch.data(), static_cast<int>(stride), part.width(), part.height(), bits,
                             static_cast<int>(bytesPerLine), size.width(), size.height(), libyuv::kFilterNone) == 0;
}
