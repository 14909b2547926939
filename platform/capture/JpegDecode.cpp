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

// The raw format that holds the JPEG's planes as they are decoded; BGRx
// (decoded with colour conversion) where no raw format matches.
GstVideoFormat PlanesFormat(const JpegHeader &header) {
    if (header.colorspace == TJCS_GRAY) return GST_VIDEO_FORMAT_GRAY8;
    if (header.colorspace != TJCS_YCbCr) return GST_VIDEO_FORMAT_BGRx;
    switch (header.subsampling) {
    case TJSAMP_420: return GST_VIDEO_FORMAT_I420;
    case TJSAMP_422: return GST_VIDEO_FORMAT_Y42B;
    case TJSAMP_444: return GST_VIDEO_FORMAT_Y444;
    case TJSAMP_411: return GST_VIDEO_FORMAT_Y41B;
    default: return GST_VIDEO_FORMAT_BGRx;
    }
}

// The caps of a decoded picture: made once for each layout, as a camera's
// frames all share one.
GstCaps *CapsFor(const GstVideoInfo &info) {
    thread_local GstVideoInfo last;
    thread_local GstRef<GstCaps> caps;
    if (!caps || !gst_video_info_is_equal(&last, &info)) {
        caps = GstRef<GstCaps>(gst_video_info_to_caps(&info), RefMode::Take);
        last = info;
    }
    return caps.get();
}

}  // namespace

std::optional<JpegHeader> ReadJpegHeader(const uchar *data, std::size_t size) {
    tjhandle decoder = Decoder();
    if (decoder == nullptr || data == nullptr || size == 0) return std::nullopt;
    int width = 0, height = 0;
    JpegHeader header;
    if (tjDecompressHeader3(decoder, data, static_cast<unsigned long>(size), &width, &height, &header.subsampling,
                            &header.colorspace) != 0 ||
        width <= 0 || height <= 0 || qint64(width) * height > kMostPixels)
        return std::nullopt;
    header.size = QSize(width, height);
    return header;
}

GstRef<GstSample> DecodeJpeg(const uchar *data, std::size_t size, QSize atLeast) {
    const std::optional<JpegHeader> header = ReadJpegHeader(data, size);
    return header ? DecodeJpeg(data, size, *header, atLeast) : GstRef<GstSample>();
}

GstRef<GstSample> DecodeJpeg(const uchar *data, std::size_t size, const JpegHeader &header, QSize atLeast) {
    tjhandle decoder = Decoder();
    if (decoder == nullptr) return {};
    const QSize scaled = ScaledSize(header, atLeast);
    GstVideoInfo info;
    if (!gst_video_info_set_format(&info, PlanesFormat(header), guint(scaled.width()), guint(scaled.height())))
        return {};
    info.colorimetry.range = GST_VIDEO_COLOR_RANGE_0_255;
    info.colorimetry.matrix = GST_VIDEO_COLOR_MATRIX_BT601;
    GstRef<GstBuffer> buffer(gst_buffer_new_allocate(nullptr, info.size, nullptr), RefMode::Take);
    GstVideoFrame frame;
    if (!buffer || !gst_video_frame_map(&frame, &info, buffer.get(), GST_MAP_WRITE)) return {};
    // FASTDCT as GStreamer's jpegdec does by default, for the whole size
    // only: decoding the planes of a 4:2:0 frame at half its size, libjpeg-
    // turbo 2.1 runs the chroma through the fast IDCT's tables but the scaled
    // IDCT, and the colours come out about four times too strong (the scaled
    // IDCTs ignore the flag anyway). Cameras send no progressive JPEG, so a
    // flood of scans is not waited for.
    const int flags = (scaled == header.size ? TJFLAG_FASTDCT : 0) | TJFLAG_LIMITSCANS;
    const auto jpegSize = static_cast<unsigned long>(size);
    int result = 0;
    if (GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_BGRx) {
        // BGRx is 0xffRRGGBB words on a little-endian machine, as the window wants.
        result = tjDecompress2(decoder, data, jpegSize, static_cast<uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                               scaled.width(), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), scaled.height(), TJPF_BGRX,
                               flags);
    } else {
        unsigned char *planes[3] = {};
        int strides[3] = {};
        for (guint i = 0; i < GST_VIDEO_FRAME_N_PLANES(&frame); ++i) {
            planes[i] = static_cast<uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, i));
            strides[i] = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, i);
        }
        result = tjDecompressToYUVPlanes(decoder, data, jpegSize, planes, scaled.width(), strides, scaled.height(),
                                         flags);
    }
    gst_video_frame_unmap(&frame);
    if (result != 0 && !HarmlessWarning(decoder)) return {};
    return GstRef<GstSample>(gst_sample_new(buffer.get(), CapsFor(info), nullptr, nullptr), RefMode::Take);
}
