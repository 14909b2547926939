#include "platform/capture/gst/GstFrameIntake.h"

#include "base/BenchFrameLine.h"
#include "platform/capture/gst/GstFramePixels.h"
#include "platform/capture/gst/JpegFramePixels.h"

#include <gst/app/gstappsink.h>

namespace {

#ifdef LENSORA_BENCH_FRAME_COUNTER
// Each frame the camera delivered: CPU per camera frame is measured also
// while nothing is painted.
void CountReceivedFrame() {
    static std::atomic<long long> count{0};
    PrintBenchFrameLine(++count, "received");
}
#endif

// Frames outlive the streaming thread's turn: the live view and snapshots
// convert the newest one whenever they need it. Memory that the source may
// take back (pipewiresrc unmaps its buffers when its node goes away; DMA-buf
// and other allocators' memory belongs to its pool) is copied into system
// memory of ours here; plain system memory lives as long as the frame holds
// its buffer, and is kept as it is. Null when the copy fails.
GstRef<GstBuffer> BufferOfOurOwn(GstBuffer *buffer) {
    for (guint i = 0; i < gst_buffer_n_memory(buffer); ++i) {
        if (!gst_memory_is_type(gst_buffer_peek_memory(buffer, i), GST_ALLOCATOR_SYSMEM))
            return GstRef<GstBuffer>(gst_buffer_copy_deep(buffer), RefMode::Take);
    }
    return GstRef<GstBuffer>(buffer, RefMode::AddRef);
}

GstRef<GstSample> WithMemoryOfOurOwn(GstRef<GstSample> sample) {
    GstBuffer *buffer = gst_sample_get_buffer(sample.get());
    if (buffer == nullptr) return sample;
    GstRef<GstBuffer> own = BufferOfOurOwn(buffer);
    if (own.get() == buffer) return sample;
    if (!own) return GstRef<GstSample>();
    return GstRef<GstSample>(gst_sample_new(own.get(), gst_sample_get_caps(sample.get()), nullptr, nullptr),
                             RefMode::Take);
}

bool IsJpeg(const GstCaps *caps) {
    return caps != nullptr && gst_structure_has_name(gst_caps_get_structure(caps, 0), "image/jpeg");
}

GstRef<GstBuffer> BufferOf(const GstRef<GstSample> &sample) {
    return GstRef<GstBuffer>(gst_sample_get_buffer(sample.get()), RefMode::AddRef);
}

// A frame kept while nothing was shown, made a frame when it is taken; null
// when it has no picture.
VideoFrame FrameOf(const GstRef<GstSample> &sample) {
    std::shared_ptr<const FramePixels> pixels;
    if (IsJpeg(gst_sample_get_caps(sample.get()))) {
        pixels = JpegFramePixels::FromBuffer(BufferOf(sample));   // decoded when converted
    } else {
        pixels = GstFramePixels::FromSample(sample);
    }
    return pixels ? VideoFrame(std::move(pixels)) : VideoFrame();
}

}  // namespace

GstFrameIntake::GstFrameIntake(StreamHealth &health, std::function<void()> requestFrame)
    : health_(health), frames_(std::move(requestFrame)) {}

GstRef<GstElement> GstFrameIntake::MakeSink() {
    GstRef<GstElement> sink = MakeElement("appsink");
    // Any raw format in plain memory: the frames are converted as they are
    // shown. JPEG as it comes: decoded at the size it is shown.
    GstRef<GstCaps> raw(gst_caps_from_string("video/x-raw; image/jpeg"), RefMode::Take);
    // Only the newest frame counts: no queue, no waiting for the clock.
    g_object_set(sink.get(), "caps", raw.get(), "max-buffers", 1u, "drop", TRUE, "sync", FALSE,
                 "enable-last-sample", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &GstFrameIntake::OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, this, nullptr);
    GstRef<GstPad> pad(gst_element_get_static_pad(sink.get(), "sink"), RefMode::Take);
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, &GstFrameIntake::OnBufferWhileUnseen, this, nullptr);
    return sink;
}

void GstFrameIntake::AskForCopies(GstElement *source) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "always-copy") != nullptr)
        g_object_set(source, "always-copy", TRUE, nullptr);
}

void GstFrameIntake::SetDisplaySize(QSize size) {
    const quint64 packed = size.isEmpty() ? kNotShown : quint64(size.width()) << 32 | quint32(size.height());
    if (displaySize_.exchange(packed) == kNotShown && packed != kNotShown) frames_.AskToCollect();
}

// Streaming thread, before the sink. While nothing is shown a frame is only
// kept as it came and goes no further.
GstPadProbeReturn GstFrameIntake::OnBufferWhileUnseen(GstPad *pad, GstPadProbeInfo *info, gpointer data) {
    auto *self = static_cast<GstFrameIntake *>(data);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (self->displaySize_.load() != kNotShown || buffer == nullptr) return GST_PAD_PROBE_OK;
    self->NoteArrival();
    GstRef<GstBuffer> own = BufferOfOurOwn(buffer);
    if (!own) return GST_PAD_PROBE_DROP;
    GstRef<GstCaps> caps(gst_pad_get_current_caps(pad), RefMode::Take);
    GstRef<GstSample> sample(gst_sample_new(own.get(), caps.get(), nullptr, nullptr), RefMode::Take);
    self->frames_.KeepUnmade([sample = std::move(sample)] { return FrameOf(sample); });
    return GST_PAD_PROBE_DROP;
}

// Streaming thread.
GstFlowReturn GstFrameIntake::OnNewSample(GstAppSink *sink, gpointer data) {
    auto *self = static_cast<GstFrameIntake *>(data);
    GstRef<GstSample> sample(gst_app_sink_pull_sample(sink), RefMode::Take);
    if (!sample) return GST_FLOW_FLUSHING;
    const qint64 now = self->NoteArrival();
    sample = WithMemoryOfOurOwn(std::move(sample));
    if (!sample) return GST_FLOW_OK;
    if (IsJpeg(gst_sample_get_caps(sample.get()))) {
        self->OfferJpeg(std::move(sample), now);
    } else if (auto pixels = GstFramePixels::FromSample(std::move(sample))) {
        self->Deliver(VideoFrame(std::move(pixels)));
    }
    return GST_FLOW_OK;
}

// Streaming thread: a frame came (shown or not), for the stall check.
qint64 GstFrameIntake::NoteArrival() {
#ifdef LENSORA_BENCH_FRAME_COUNTER
    CountReceivedFrame();
#endif
    return health_.NoteArrival();
}

// Streaming thread. While nothing is shown the GUI thread is not woken: the
// frame is only kept for snapshots.
void GstFrameIntake::Deliver(VideoFrame frame) {
    if (displaySize_.load() != kNotShown) {
        frames_.Offer(std::move(frame));
    } else {
        frames_.Keep(std::move(frame));
    }
}

// Streaming thread. Decoded at the size shown, or not at all while nothing is
// shown; a frame that does not decode is skipped (the last good one stays),
// and only a stream of nothing else is reported.
void GstFrameIntake::OfferJpeg(GstRef<GstSample> sample, qint64 arrivedMs) {
    const quint64 shown = displaySize_.load();
    std::shared_ptr<const JpegFramePixels> pixels = JpegFramePixels::FromBuffer(BufferOf(sample));
    sample.reset();
    // Never told where frames are shown: whole, as a decoder element would.
    const QSize atLeast = shown == kNeverTold ? QSize() : QSize(int(shown >> 32), int(shown & 0xffffffffu));
    const bool decoded = pixels && (shown == kNotShown || pixels->Prepare(atLeast));
    health_.NoteDecoded(arrivedMs, decoded);
    if (decoded) Deliver(VideoFrame(std::move(pixels)));
}
