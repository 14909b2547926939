#include "platform/capture/gst/GstFramePixels.h"

#include "platform/capture/LibyuvFrameConvert.h"

#include <gst/video/video.h>

#include <mutex>
#include <vector>

namespace {

// Qt's RGB32 on a little-endian machine: bytes B, G, R, 0xff.
constexpr GstVideoFormat kTargetFormat = GST_VIDEO_FORMAT_BGRA;

struct ConverterDeleter {
    void operator()(GstVideoConverter *converter) const { gst_video_converter_free(converter); }
};
using ConverterPtr = std::unique_ptr<GstVideoConverter, ConverterDeleter>;

// Making a converter builds its tables: keep the last few, one per source
// format, source part and target size (the window's part, the frame's own
// size for snapshots).
class ConverterCache {
public:
    // Runs `convert` with a converter from the part `source` of `in` to
    // `size`, under the cache's lock (a converter is not for two threads at
    // once).
    template <typename Convert>
    void With(const GstVideoInfo &in, const QRect &source, QSize size, Convert convert) {
        std::lock_guard lock(mutex_);
        for (Entry &entry : entries_) {
            if (entry.size == size && entry.source == source && gst_video_info_is_equal(&entry.in, &in)) {
                convert(entry.converter.get());
                return;
            }
        }
        // The converter changes format and size only: rate, field order and
        // pixel aspect stay the source's.
        GstVideoInfo out;
        gst_video_info_set_interlaced_format(&out, kTargetFormat, GST_VIDEO_INFO_INTERLACE_MODE(&in),
                                             static_cast<guint>(size.width()), static_cast<guint>(size.height()));
        out.fps_n = in.fps_n;
        out.fps_d = in.fps_d;
        out.par_n = in.par_n;
        out.par_d = in.par_d;
        // Nearest pixel when scaling, as the painter draws a stretched picture.
        GstStructure *config = gst_structure_new(
            "GstVideoConverter", GST_VIDEO_CONVERTER_OPT_RESAMPLER_METHOD, GST_TYPE_VIDEO_RESAMPLER_METHOD,
            GST_VIDEO_RESAMPLER_METHOD_NEAREST, GST_VIDEO_CONVERTER_OPT_SRC_X, G_TYPE_INT, source.x(),
            GST_VIDEO_CONVERTER_OPT_SRC_Y, G_TYPE_INT, source.y(), GST_VIDEO_CONVERTER_OPT_SRC_WIDTH, G_TYPE_INT,
            source.width(), GST_VIDEO_CONVERTER_OPT_SRC_HEIGHT, G_TYPE_INT, source.height(), nullptr);
        GstVideoInfo inCopy = in;
        ConverterPtr converter(gst_video_converter_new(&inCopy, &out, config));
        if (!converter) return;
        if (entries_.size() == kEntries) entries_.erase(entries_.begin());
        entries_.push_back({in, source, size, std::move(converter)});
        convert(entries_.back().converter.get());
    }

private:
    static constexpr std::size_t kEntries = 3;
    struct Entry {
        GstVideoInfo in;
        QRect source;
        QSize size;
        ConverterPtr converter;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

ConverterCache &Converters() {
    static ConverterCache cache;
    return cache;
}

// The video info of `caps`, read once for each caps a stream's frames share
// (the held reference keeps another caps from reusing the address). False for
// caps that describe no raw video.
bool VideoInfoOf(GstCaps *caps, GstVideoInfo &info) {
    thread_local GstRef<GstCaps> last;
    thread_local GstVideoInfo lastInfo;
    if (caps != last.get()) {
        last = GstRef<GstCaps>();
        if (caps == nullptr || !gst_video_info_from_caps(&lastInfo, caps)) return false;
        last = GstRef<GstCaps>(caps, RefMode::AddRef);
    }
    info = lastInfo;
    return true;
}

PixelLayout LayoutOf(GstVideoFormat format) {
    switch (format) {
    case GST_VIDEO_FORMAT_I420:
    case GST_VIDEO_FORMAT_YV12: return PixelLayout::I420;
    case GST_VIDEO_FORMAT_Y42B: return PixelLayout::I422;
    case GST_VIDEO_FORMAT_Y444: return PixelLayout::I444;
    case GST_VIDEO_FORMAT_Y41B: return PixelLayout::I411;
    case GST_VIDEO_FORMAT_NV12: return PixelLayout::NV12;
    case GST_VIDEO_FORMAT_NV21: return PixelLayout::NV21;
    case GST_VIDEO_FORMAT_YUY2: return PixelLayout::YUY2;
    case GST_VIDEO_FORMAT_UYVY: return PixelLayout::UYVY;
    case GST_VIDEO_FORMAT_RGB: return PixelLayout::RGB24;
    case GST_VIDEO_FORMAT_BGR: return PixelLayout::BGR24;
    case GST_VIDEO_FORMAT_BGRx: return PixelLayout::BGRx;
    case GST_VIDEO_FORMAT_GRAY8: return PixelLayout::Gray8;
    default: return PixelLayout::Unknown;
    }
}

// The pictures of our own are only ever these (see JpegDecode).
GstVideoFormat FormatOf(PixelLayout layout) {
    switch (layout) {
    case PixelLayout::I420: return GST_VIDEO_FORMAT_I420;
    case PixelLayout::I422: return GST_VIDEO_FORMAT_Y42B;
    case PixelLayout::I444: return GST_VIDEO_FORMAT_Y444;
    case PixelLayout::I411: return GST_VIDEO_FORMAT_Y41B;
    case PixelLayout::BGRx: return GST_VIDEO_FORMAT_BGRx;
    case PixelLayout::Gray8: return GST_VIDEO_FORMAT_GRAY8;
    default: return GST_VIDEO_FORMAT_UNKNOWN;
    }
}

ColorMatrix MatrixOf(GstVideoColorMatrix matrix) {
    switch (matrix) {
    case GST_VIDEO_COLOR_MATRIX_BT601: return ColorMatrix::BT601;
    case GST_VIDEO_COLOR_MATRIX_BT709: return ColorMatrix::BT709;
    case GST_VIDEO_COLOR_MATRIX_BT2020: return ColorMatrix::BT2020;
    default: return ColorMatrix::Unknown;
    }
}

ColorRange RangeOf(GstVideoColorRange range) {
    switch (range) {
    case GST_VIDEO_COLOR_RANGE_0_255: return ColorRange::Full;
    case GST_VIDEO_COLOR_RANGE_16_235: return ColorRange::Limited;
    default: return ColorRange::Unknown;
    }
}

}  // namespace

PlanarView ViewOf(const GstVideoFrame &frame) {
    const GstVideoInfo &info = frame.info;
    PlanarView view;
    view.layout = LayoutOf(GST_VIDEO_INFO_FORMAT(&info));
    view.size = QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
    view.matrix = MatrixOf(info.colorimetry.matrix);
    view.range = RangeOf(info.colorimetry.range);
    view.interlaced = GST_VIDEO_INFO_INTERLACE_MODE(&info) != GST_VIDEO_INTERLACE_MODE_PROGRESSIVE;
    const GstVideoFormatInfo *format = info.finfo;
    const bool threePlanes = GST_VIDEO_INFO_N_PLANES(&info) == 3 && format->n_components == 3;
    for (guint i = 0; i < GST_VIDEO_INFO_N_PLANES(&info) && i < 3; ++i) {
        // Three planes in the order Y, U, V, whichever order the format keeps them in.
        const guint plane = threePlanes ? format->plane[i] : i;
        view.planes[i] = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane));
        view.strides[i] = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane);
    }
    return view;
}

std::shared_ptr<const FramePixels> GstFramePixels::FromSample(GstRef<GstSample> sample) {
    GstVideoInfo info;
    if (!VideoInfoOf(gst_sample_get_caps(sample.get()), info)) return nullptr;
    auto mapped = std::make_unique<MappedVideoSample>(std::move(sample), info);
    if (!mapped->IsMapped()) return nullptr;
    return std::make_shared<GstFramePixels>(std::move(mapped));
}

std::shared_ptr<const FramePixels> GstFramePixels::FromPicture(PlanarPicture picture) {
    if (!picture) return nullptr;
    return std::make_shared<GstFramePixels>(std::move(picture));
}

GstFramePixels::GstFramePixels(std::unique_ptr<MappedVideoSample> mapped)
    : mapped_(std::move(mapped)), view_(ViewOf(mapped_->Frame())) {}

GstFramePixels::GstFramePixels(PlanarPicture picture) : picture_(std::move(picture)), view_(picture_.view) {}

GstVideoFrame GstFramePixels::SourceFrame() const {
    if (mapped_) return mapped_->Frame();
    // The picture's planes as a frame; the converter reads nothing else of it.
    GstVideoFrame frame{};
    gst_video_info_set_format(&frame.info, FormatOf(view_.layout), guint(view_.size.width()),
                              guint(view_.size.height()));
    frame.info.colorimetry.matrix =
        view_.matrix == ColorMatrix::BT601 ? GST_VIDEO_COLOR_MATRIX_BT601 : frame.info.colorimetry.matrix;
    frame.info.colorimetry.range =
        view_.range == ColorRange::Full ? GST_VIDEO_COLOR_RANGE_0_255 : frame.info.colorimetry.range;
    for (guint i = 0; i < GST_VIDEO_INFO_N_PLANES(&frame.info); ++i) {
        frame.info.stride[i] = view_.strides[i];
        frame.data[i] = const_cast<uchar *>(view_.planes[i]);
    }
    return frame;
}

void GstFramePixels::ConvertInto(uchar *bits, qsizetype bytesPerLine, QSize size, const QRect &part) const {
    if (size.isEmpty() || part.isEmpty()) return;
    if (ConvertWithLibyuv(view_, part, size, bits, bytesPerLine)) return;
    const GstVideoFrame source = SourceFrame();
    if (GST_VIDEO_INFO_FORMAT(&source.info) == GST_VIDEO_FORMAT_UNKNOWN) return;
    Converters().With(source.info, part, size, [&](GstVideoConverter *converter) {
        // The caller's rows as a one-plane frame; the converter reads nothing
        // else of it.
        GstVideoFrame target{};
        gst_video_info_set_format(&target.info, kTargetFormat, static_cast<guint>(size.width()),
                                  static_cast<guint>(size.height()));
        target.info.stride[0] = static_cast<gint>(bytesPerLine);
        target.data[0] = bits;
        gst_video_converter_frame(converter, &source, &target);
    });
}
