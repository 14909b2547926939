#include "platform/capture/GstFramePixels.h"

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

}  // namespace

std::shared_ptr<const FramePixels> GstFramePixels::FromSample(GstRef<GstSample> sample) {
    GstVideoInfo info;
    if (!VideoInfoOf(gst_sample_get_caps(sample.get()), info)) return nullptr;
    auto mapped = std::make_unique<MappedVideoSample>(std::move(sample), info);
    if (!mapped->IsMapped()) return nullptr;
    return std::make_shared<GstFramePixels>(std::move(mapped));
}

QSize GstFramePixels::Size() const {
    const GstVideoFrame &frame = mapped_->Frame();
    return {GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame)};
}

void GstFramePixels::ConvertInto(uchar *bits, qsizetype bytesPerLine, QSize size, const QRect &part) const {
    if (size.isEmpty() || part.isEmpty()) return;
    const GstVideoFrame &source = mapped_->Frame();
    if (ConvertWithLibyuv(source, part, size, bits, bytesPerLine)) return;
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
