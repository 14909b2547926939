// The capture back end on GStreamer: devices and their formats from a
// GstDeviceMonitor, and per running stream one pipeline
//   device -> capsfilter -> tee -> [deinterlace] -> appsink
// whose raw frames reach the GUI thread through a FrameSlot. They stay in the
// camera's format: the window converts them into its own pixels as it shows
// them (one conversion per frame, where a videoconvert here would add a copy).
// MJPEG frames are not decoded by the pipeline: each arrives compressed and is
// decoded at the size the window shows it (see JpegFramePixels).
// A recording hangs a branch of its own on the tee while it runs
// (GstRecordingBranch); a tee with one pad hands each buffer on as it is.
// A started device monitor tells a running stream that its device went away;
// a stream that stops delivering frames is stopped too.

#include "base/BenchFrameLine.h"
#include "base/LensoraError.h"
#include "platform/capture/Capture.h"
#include "platform/capture/DescriptorHeadroom.h"
#include "platform/capture/FrameSlot.h"
#include "platform/capture/GstDeviceNode.h"
#include "platform/capture/GstDeviceWatch.h"
#include "platform/capture/GstFormatList.h"
#include "platform/capture/GstFramePixels.h"
#include "platform/capture/GstHandle.h"
#include "platform/capture/GstRecordingBranch.h"
#include "platform/capture/JpegFramePixels.h"
#include "platform/capture/v4l2/V4l2Controls.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <gst/app/gstappsink.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

QString CannotOpenText(const QString &device, const QString &reason) {
    return QStringLiteral("The video device \"%1\" could not be opened: %2").arg(device, reason);
}

QString StreamFailedText(const QString &device, const QString &reason) {
    return QStringLiteral("The video stream of \"%1\" failed: %2").arg(device, reason);
}

#ifdef LENSORA_BENCH_FRAME_COUNTER
// Each frame the camera delivered: CPU per camera frame is measured also
// while nothing is painted.
void CountReceivedFrame() {
    static std::atomic<long long> count{0};
    PrintBenchFrameLine(++count, "received");
}
#endif

// How long a start may take before the window gets on without it: a source
// waiting for a device that is gone (pipewiresrc waits 30 s) must not freeze it.
constexpr int kStartTimeoutMs = 5000;
// An MJPEG stream whose frames have only failed to decode for this long is
// reported; a bad frame now and then (a USB hiccup) is only skipped.
constexpr qint64 kUndecodableMs = 3000;
// A stream that delivered frames and then none for this long (or for three
// of its frame intervals, if longer) is taken for a stalled camera.
constexpr qint64 kStallMs = 5000;
constexpr int kStallCheckMs = 500;
// Descriptors a stream may open (its buses, buffer pools and device) that
// must be free before it starts.
constexpr int kStreamDescriptors = 32;
// How long a stop waits for a recording's file to be completed.
constexpr int kRecordingFinishMs = 3000;

qint64 NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

// Asks a source that can copy its buffers out of its own pool to do so.
void AskForCopies(GstElement *source) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "always-copy") != nullptr)
        g_object_set(source, "always-copy", TRUE, nullptr);
}

// A call from threads of ours into the back end that the back end can cut:
// a stream or a device watch it gave up never calls into it again.
template <typename... Args>
class CutLink {
public:
    explicit CutLink(std::function<void(Args...)> call) : call_(std::move(call)) {}
    void operator()(Args... args) {
        std::lock_guard lock(mutex_);
        if (call_) call_(args...);
    }
    void Cut() {
        std::lock_guard lock(mutex_);
        call_ = nullptr;
    }

private:
    std::mutex mutex_;
    std::function<void(Args...)> call_;
};

// One opened device and its running pipeline. Made and destroyed on the GUI
// thread; the pipeline's threads reach it only through OnNewSample and
// OnBusMessage, which stop before the destructor returns.
class GstStream {
public:
    // The links run on streaming threads and must post a queued call to the
    // GUI thread: `requestFrame` for CollectFrame(), `reportFailure` for
    // FailureText(), and the recording's news with the number that
    // StartRecording gave it.
    struct Links {
        std::function<void()> requestFrame;
        std::function<void()> reportFailure;
        std::function<void(quint64 recording)> recordingStarted;
        std::function<void(quint64 recording)> recordingFailed;
    };
    GstStream(QString deviceName, QString deviceIdentity, Links links)
        : deviceName_(std::move(deviceName)),
          deviceIdentity_(std::move(deviceIdentity)),
          requestFrame_(std::make_shared<CutLink<>>(std::move(links.requestFrame))),
          reportFailure_(std::make_shared<CutLink<>>(std::move(links.reportFailure))),
          recordingStarted_(std::make_shared<CutLink<quint64>>(std::move(links.recordingStarted))),
          recordingFailed_(std::make_shared<CutLink<quint64>>(std::move(links.recordingFailed))),
          frames_([link = requestFrame_] { (*link)(); }) {}

    ~GstStream() {
        EndRecording(false);
        // Joins the streaming threads: no callback runs after this.
        if (pipeline_) gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
        if (bus_) gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
    }

    GstStream(const GstStream &) = delete;
    GstStream &operator=(const GstStream &) = delete;

    // Builds the pipeline for `choice`. Throws LensoraError when an element is
    // missing or the elements do not link.
    void Build(GstDevice *device, const GstFormatChoice &choice) {
        pipeline_ = GstRef<GstElement>::Sink(gst_pipeline_new("lensora-capture"));
        bus_ = GstRef<GstBus>(gst_pipeline_get_bus(GST_PIPELINE(pipeline_.get())), RefMode::Take);
        // Every message is seen where it is posted and dropped: nothing piles up
        // on a bus that nobody pops.
        gst_bus_set_sync_handler(bus_.get(), &GstStream::OnBusMessage, this, nullptr);

        std::vector<GstRef<GstElement>> chain;
        chain.push_back(GstRef<GstElement>::Sink(gst_device_create_element(device, "source")));
        if (!chain.back())
            throw LensoraError(CannotOpenText(deviceName_, QStringLiteral("it has no source.")));
        AskForCopies(chain.back().get());

        chain.push_back(MakeElement("capsfilter"));
        GstRef<GstCaps> caps(gst_caps_from_string(choice.caps.toUtf8().constData()), RefMode::Take);
        g_object_set(chain.back().get(), "caps", caps.get(), nullptr);
        // Where a recording takes the camera's own frames.
        chain.push_back(MakeElement("tee"));
        tee_ = chain.back();
        // Interlaced JPEG (rare) is decoded here, as deinterlacing needs raw frames.
        if (choice.format.interlaced && choice.format.subType == QLatin1String("MJPG"))
            chain.push_back(MakeElement("jpegdec"));
        if (choice.format.interlaced) {
            chain.push_back(MakeElement("deinterlace"));
            // One frame per frame: the default "all" doubles the rate.
            gst_util_set_object_arg(G_OBJECT(chain.back().get()), "fields", "top");
        }
        chain.push_back(MakeSink());

        for (const auto &element : chain) gst_bin_add(GST_BIN(pipeline_.get()), element.get());
        for (std::size_t i = 1; i < chain.size(); ++i) {
            if (!gst_element_link(chain[i - 1].get(), chain[i].get())) {
                throw LensoraError(CannotOpenText(
                    deviceName_, QStringLiteral("its format %1 cannot be shown.").arg(choice.caps)));
            }
        }
        if (choice.format.frameRateNumerator > 0) {
            frameIntervalMs_ = 1000LL * choice.format.frameRateDenominator / choice.format.frameRateNumerator;
        }
    }

    GstElement *Pipeline() const { return pipeline_.get(); }

    // The size the window shows frames at; empty while nothing is shown.
    // Shown again, the window gets the newest frame at once.
    void SetDisplaySize(QSize size) {
        const quint64 packed = size.isEmpty() ? kNotShown : quint64(size.width()) << 32 | quint32(size.height());
        if (displaySize_.exchange(packed) == kNotShown && packed != kNotShown) {
            TakeUnseenFrame();
            frames_.AskToCollect();
        }
    }

    // The text for a start that failed with `result`.
    QString StartFailureText() const {
        const QString reason = FailureReason();
        return CannotOpenText(deviceName_, reason.isEmpty() ? QStringLiteral("it refused to start.") : reason);
    }

    // From now on nothing of this stream reaches the back end.
    void CutLinks() {
        requestFrame_->Cut();
        reportFailure_->Cut();
        recordingStarted_->Cut();
        recordingFailed_->Cut();
    }

    // Starts recording into `path` as recording number `recording`. Throws
    // LensoraError (see CaptureBackend::StartRecording).
    void StartRecording(const QString &path, quint64 recording) {
        if (IsRecording()) throw LensoraError(QStringLiteral("A recording is running already."));
        GstRef<GstPad> teeSink(gst_element_get_static_pad(tee_.get(), "sink"), RefMode::Take);
        GstRef<GstCaps> caps(gst_pad_get_current_caps(teeSink.get()), RefMode::Take);
        auto branch = std::make_unique<GstRecordingBranch>(
            pipeline_.get(), tee_.get(), caps.get(), path,
            [link = recordingStarted_, recording] { (*link)(recording); });
        GstRecordingBranch *started = branch.get();
        {
            std::lock_guard lock(recordingMutex_);
            recording_ = std::move(branch);
            recordingNumber_ = recording;
        }
        try {
            started->Start();   // its errors meanwhile are the branch's, not the stream's
        } catch (...) {
            Unregister();
            throw;
        }
    }

    bool IsRecording() const {
        std::lock_guard lock(recordingMutex_);
        return recording_ != nullptr;
    }
    quint64 RecordingNumber() const {
        std::lock_guard lock(recordingMutex_);
        return recording_ ? recordingNumber_ : 0;
    }
    QString RecordingFailureText() const {
        std::lock_guard lock(recordingMutex_);
        if (!recording_) return QString();
        return QStringLiteral("The recording \"%1\" failed and was stopped: %2")
            .arg(recording_->Path(), recording_->ErrorReason());
    }

    // Ends the recording: `complete` sends the end of stream through it and
    // waits (bounded) for the file's end; otherwise the branch is taken out
    // as it is (after its failure). The branch stays known to the bus
    // handler until it is out of the pipeline, so its errors never count as
    // the stream's.
    void EndRecording(bool complete) {
        GstRecordingBranch *branch = nullptr;
        {
            std::lock_guard lock(recordingMutex_);
            branch = recording_.get();
        }
        if (branch == nullptr) return;
        if (complete) branch->Finish(kRecordingFinishMs);
        else branch->Remove();
        Unregister();
    }

    // GUI thread, from the call `requestFrame` posted: the newest frame.
    VideoFrame CollectFrame() { return frames_.Collect(); }
    // Any thread: the newest frame, left for the live view (snapshots).
    VideoFrame NewestFrame() {
        TakeUnseenFrame();
        return frames_.Newest();
    }

    // The text for the failure that reportFailure announced.
    QString FailureText() const {
        std::lock_guard lock(failureMutex_);
        return failureText_;
    }
    bool HasFailed() const {
        std::lock_guard lock(failureMutex_);
        return failed_;
    }

    const QString &DeviceName() const { return deviceName_; }
    const QString &DeviceIdentity() const { return deviceIdentity_; }

    // The stream's device went away.
    void NoteDisconnected() {
        NoteFailure(QString(), QStringLiteral("The camera \"%1\" was disconnected.").arg(deviceName_));
    }

    // A stream that delivered frames and then none for longer than the stall
    // time is reported once.
    void CheckForStall() {
        const qint64 last = lastFrameMs_.load();
        if (last == 0) return;
        if (NowMs() - last > std::max(kStallMs, 3 * frameIntervalMs_)) {
            NoteFailure(QString(), QStringLiteral("The camera \"%1\" stopped sending pictures.").arg(deviceName_));
        }
    }

private:
    GstRef<GstElement> MakeSink() {
        GstRef<GstElement> sink = MakeElement("appsink");
        // Any raw format in plain memory: the frames are converted as they are
        // shown. JPEG as it comes: decoded at the size it is shown.
        GstRef<GstCaps> raw(gst_caps_from_string("video/x-raw; image/jpeg"), RefMode::Take);
        // Only the newest frame counts: no queue, no waiting for the clock.
        g_object_set(sink.get(), "caps", raw.get(), "max-buffers", 1u, "drop", TRUE, "sync",
                     FALSE, "enable-last-sample", FALSE, nullptr);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &GstStream::OnNewSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, this, nullptr);
        GstRef<GstPad> pad(gst_element_get_static_pad(sink.get(), "sink"), RefMode::Take);
        gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, &GstStream::OnBufferWhileUnseen, this, nullptr);
        return sink;
    }

    // Streaming thread, before the sink. While nothing is shown a frame is
    // only kept as it came (no sample for the sink, no JPEG header read,
    // nothing converted) and goes no further; it is made a frame if somebody
    // takes it.
    static GstPadProbeReturn OnBufferWhileUnseen(GstPad *pad, GstPadProbeInfo *info, gpointer data) {
        auto *self = static_cast<GstStream *>(data);
        GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        if (self->displaySize_.load() != kNotShown || buffer == nullptr) return GST_PAD_PROBE_OK;
        self->NoteArrival();
        GstRef<GstBuffer> own = BufferOfOurOwn(buffer);
        if (!own) return GST_PAD_PROBE_DROP;
        GstRef<GstCaps> caps(gst_pad_get_current_caps(pad), RefMode::Take);
        GstRef<GstSample> sample(gst_sample_new(own.get(), caps.get(), nullptr, nullptr), RefMode::Take);
        std::lock_guard lock(self->unseenMutex_);
        std::swap(self->unseen_, sample);   // the one replaced is released after the lock
        return GST_PAD_PROBE_DROP;
    }

    // Streaming thread.
    static GstFlowReturn OnNewSample(GstAppSink *sink, gpointer data) {
        auto *self = static_cast<GstStream *>(data);
        GstRef<GstSample> sample(gst_app_sink_pull_sample(sink), RefMode::Take);
        if (!sample) return GST_FLOW_FLUSHING;
        const qint64 now = self->NoteArrival();
        sample = WithMemoryOfOurOwn(std::move(sample));
        if (!sample) return GST_FLOW_OK;
        const GstCaps *caps = gst_sample_get_caps(sample.get());
        if (IsJpeg(caps)) {
            self->OfferJpeg(std::move(sample), now);
        } else if (auto pixels = GstFramePixels::FromSample(std::move(sample))) {
            self->Deliver(VideoFrame(std::move(pixels)));
        }
        return GST_FLOW_OK;
    }

    // Streaming thread: a frame came (shown or not), for the stall check.
    qint64 NoteArrival() {
        const qint64 now = NowMs();
        lastFrameMs_ = now;
#ifdef LENSORA_BENCH_FRAME_COUNTER
        CountReceivedFrame();
#endif
        return now;
    }

    static bool IsJpeg(const GstCaps *caps) {
        return caps != nullptr && gst_structure_has_name(gst_caps_get_structure(caps, 0), "image/jpeg");
    }

    // Any thread: the frame kept while nothing was shown becomes the newest
    // frame (unless it has no picture: the last good one stays).
    void TakeUnseenFrame() {
        std::lock_guard lock(unseenMutex_);
        if (!unseen_) return;
        GstRef<GstSample> sample = std::move(unseen_);
        std::shared_ptr<const FramePixels> pixels;
        if (IsJpeg(gst_sample_get_caps(sample.get()))) {
            pixels = JpegFramePixels::FromSample(std::move(sample));   // decoded when converted
        } else {
            pixels = GstFramePixels::FromSample(std::move(sample));
        }
        if (pixels) frames_.Keep(VideoFrame(std::move(pixels)));
    }

    // Where frames are shown: never told, nowhere, or at a size.
    static constexpr quint64 kNeverTold = ~quint64(0);
    static constexpr quint64 kNotShown = 0;

    // Streaming thread. While nothing is shown the GUI thread is not woken:
    // the frame is only kept for snapshots.
    void Deliver(VideoFrame frame) {
        std::lock_guard lock(unseenMutex_);
        unseen_ = GstRef<GstSample>();   // older than this one
        if (displaySize_.load() != kNotShown) {
            frames_.Offer(std::move(frame));
        } else {
            frames_.Keep(std::move(frame));
        }
    }

    // Streaming thread. Decoded at the size shown, or not at all while
    // nothing is shown; a frame that does not decode is skipped (the last
    // good one stays), and only a stream of nothing else is reported.
    void OfferJpeg(GstRef<GstSample> sample, qint64 now) {
        const quint64 shown = displaySize_.load();
        std::shared_ptr<const JpegFramePixels> pixels = JpegFramePixels::FromSample(std::move(sample));
        // Never told where frames are shown: whole, as a decoder element would.
        const QSize atLeast = shown == kNeverTold ? QSize() : QSize(int(shown >> 32), int(shown & 0xffffffffu));
        if (pixels && (shown == kNotShown || pixels->Prepare(atLeast))) {
            lastDecodedMs_ = now;
            Deliver(VideoFrame(std::move(pixels)));
            return;
        }
        qint64 expected = 0;
        lastDecodedMs_.compare_exchange_strong(expected, now);  // failing from the start counts from now
        if (now - lastDecodedMs_.load() >= kUndecodableMs) {
            NoteFailure(QString(),
                        QStringLiteral("The camera \"%1\" sends pictures that cannot be decoded.").arg(deviceName_));
        }
    }

    void Unregister() {
        std::unique_ptr<GstRecordingBranch> branch;
        std::lock_guard lock(recordingMutex_);
        branch = std::move(recording_);   // destroyed out of the pipeline: it posts nothing more
    }

    // A message of the recording's branch: its error ends the recording
    // alone. True when the message was the branch's.
    bool RecordingMessage(GstMessage *message, const QString &reason) {
        std::lock_guard lock(recordingMutex_);
        if (!recording_ || !recording_->Contains(GST_MESSAGE_SRC(message))) return false;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && recording_->NoteError(reason))
            (*recordingFailed_)(recordingNumber_);
        return true;
    }

    // Whichever thread posts the message. A handler that drops a message owns
    // it: each one holds its source, and every message kept would keep the
    // whole pipeline (and its bus's descriptors) alive.
    static GstBusSyncReply OnBusMessage(GstBus *, GstMessage *message, gpointer data) {
        const GstRef<GstMessage> dropped(message, RefMode::Take);
        static_cast<GstStream *>(data)->HandleMessage(message);
        return GST_BUS_DROP;
    }

    void HandleMessage(GstMessage *message) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError *raw = nullptr;
            gst_message_parse_error(message, &raw, nullptr);
            GErrorPtr error(raw);
            const QString reason = error ? QString::fromUtf8(error->message) : QString();
            if (RecordingMessage(message, reason)) return;
            NoteFailure(reason, StreamFailedText(deviceName_, reason));
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
            if (RecordingMessage(message, QString())) return;
            const QString reason = QStringLiteral("The stream ended.");
            NoteFailure(reason, StreamFailedText(deviceName_, reason));
        }
    }

    // Keeps the first failure and reports it once; later ones (elements
    // downstream of a failed one post their own) add nothing.
    void NoteFailure(const QString &reason, const QString &text) {
        {
            std::lock_guard lock(failureMutex_);
            if (failed_) return;
            failed_ = true;
            failureReason_ = reason;
            failureText_ = text;
        }
        (*reportFailure_)();
    }

    QString FailureReason() const {
        std::lock_guard lock(failureMutex_);
        return failureReason_;
    }

    const QString deviceName_;
    const QString deviceIdentity_;
    const std::shared_ptr<CutLink<>> requestFrame_;
    const std::shared_ptr<CutLink<>> reportFailure_;
    const std::shared_ptr<CutLink<quint64>> recordingStarted_;
    const std::shared_ptr<CutLink<quint64>> recordingFailed_;
    FrameSlot frames_;
    std::mutex unseenMutex_;     // taken before the slot's
    GstRef<GstSample> unseen_;   // guarded by unseenMutex_: newer than the slot's frame, not made a frame yet
    std::atomic<qint64> lastFrameMs_{0};  // of the newest frame; 0 before the first
    std::atomic<qint64> lastDecodedMs_{0};  // of the newest JPEG frame that decoded
    std::atomic<quint64> displaySize_{kNeverTold};   // width << 32 | height, or one of the two above
    qint64 frameIntervalMs_ = 0;
    mutable std::mutex failureMutex_;
    bool failed_ = false;     // guarded by failureMutex_
    QString failureReason_;   // guarded by failureMutex_: the error's own words
    QString failureText_;     // guarded by failureMutex_: what the user reads
    GstRef<GstElement> pipeline_;
    GstRef<GstBus> bus_;
    GstRef<GstElement> tee_;
    mutable std::mutex recordingMutex_;
    std::unique_ptr<GstRecordingBranch> recording_;   // guarded by recordingMutex_
    quint64 recordingNumber_ = 0;                     // guarded by recordingMutex_
};

// A started device watch is never stopped: GStreamer's pipewire provider
// crashes its own thread when stopped while it handles a device that went
// away, which is just when a watch has done its work. An idle started monitor
// costs nothing, and the process ends it.
void KeepForGood(std::unique_ptr<GstDeviceWatch> watch) {
    static std::mutex mutex;
    static auto *kept = new std::vector<std::unique_ptr<GstDeviceWatch>>;  // reachable to the end
    std::lock_guard lock(mutex);
    kept->push_back(std::move(watch));
}

struct DeviceSource {
    GstRef<GstDevice> device;
    std::vector<GstFormatChoice> choices;  // parallel to the device's formats
    QString identity;
};

// A pipeline's way to PLAYING, on a thread of its own. When the window stops
// waiting for it, the thread takes the stream along and ends it once the
// state change returns.
struct PendingStart {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;                    // guarded by mutex
    GstStateChangeReturn result{};        // guarded by mutex
    std::unique_ptr<GstStream> givenUp;   // guarded by mutex
};

class GstCaptureBackend final : public CaptureBackend {
public:
    GstCaptureBackend(FrameHandler onFrame, StreamErrorHandler onStreamError)
        : onFrame_(std::move(onFrame)), onStreamError_(std::move(onStreamError)) {
        stallCheck_.setInterval(kStallCheckMs);
        QObject::connect(&stallCheck_, &QTimer::timeout, &context_, [this] {
            if (stream_) stream_->CheckForStall();
        });
    }

    ~GstCaptureBackend() override {
        Stop();
        deviceLink_->Cut();
        if (watch_) KeepForGood(std::move(watch_));
    }

    void RefreshDevices() override {
        GstRef<GstDeviceMonitor> monitor(gst_device_monitor_new(), RefMode::Take);
        if (!monitor || gst_device_monitor_add_filter(monitor.get(), "Video/Source", nullptr) == 0)
            throw LensoraError(QStringLiteral("The video devices could not be listed."));
        // Not started: the monitor probes its providers once, opening nothing.
        GList *found = gst_device_monitor_get_devices(monitor.get());
        std::vector<GstRef<GstDevice>> owned;
        for (GList *l = found; l != nullptr; l = l->next)
            owned.emplace_back(GST_DEVICE(l->data), RefMode::Take);
        g_list_free(found);
        removedDevices_.clear();  // this reading knows what went

        std::vector<CaptureDevice> devices;
        std::vector<DeviceSource> sources;
        for (GstRef<GstDevice> &device : owned) {
            GCharPtr name(gst_device_get_display_name(device.get()));
            GstRef<GstCaps> caps(gst_device_get_caps(device.get()), RefMode::Take);
            const QString identity = DeviceIdentity(device.get());
            DeviceSource source{std::move(device), FormatsFromCaps(caps.get()), identity};
            // A node that offers nothing showable (an H.264-only second node of
            // a webcam, often under the same name) would only fail to start.
            if (source.choices.empty()) continue;
            CaptureDevice listed{QString::fromUtf8(name.get()), {}};
            for (const GstFormatChoice &choice : source.choices) listed.formats.push_back(choice.format);
            devices.push_back(std::move(listed));
            sources.push_back(std::move(source));
        }
        devices_ = std::move(devices);
        sources_ = std::move(sources);
    }

    const std::vector<CaptureDevice> &Devices() const override { return devices_; }

    void Start(int deviceIndex, int formatIndex) override {
        Stop();
        if (deviceIndex < 0 || deviceIndex >= static_cast<int>(devices_.size()))
            throw LensoraError(QStringLiteral("No video device has been chosen."));
        const CaptureDevice &device = devices_[deviceIndex];
        const int formatCount = static_cast<int>(device.formats.size());
        if (formatCount == 0) {
            throw LensoraError(
                CannotOpenText(device.name, QStringLiteral("it offers no format that can be shown.")));
        }
        if (formatIndex < -1 || formatIndex >= formatCount) {
            throw LensoraError(QStringLiteral("The video device \"%1\" has no format %2.")
                                   .arg(device.name)
                                   .arg(formatIndex));
        }
        const DeviceSource &source = sources_[deviceIndex];
        if (removedDevices_.contains(source.identity)) {
            throw LensoraError(DeviceGoneText(device.name));
        }
        if (!HasDescriptorsLeft(kStreamDescriptors))
            throw LensoraError(CannotOpenText(device.name, NoDescriptorsLeftReason()));
        const quint64 generation = ++generation_;
        auto stream = std::make_unique<GstStream>(
            device.name, source.identity,
            GstStream::Links{
                [this, generation] { Post([this, generation] { DeliverFrame(generation); }); },
                [this, generation] { Post([this, generation] { ReportFailure(generation); }); },
                [this, generation](quint64 recording) {
                    Post([this, generation, recording] { RecordingStarted(generation, recording); });
                },
                [this, generation](quint64 recording) {
                    Post([this, generation, recording] { RecordingFailed(generation, recording); });
                }});
        const int chosen = formatIndex < 0 ? DefaultFormatIndex(device.formats) : formatIndex;
        stream->Build(source.device.get(), source.choices[static_cast<size_t>(chosen)]);
        if (displaySize_) stream->SetDisplaySize(*displaySize_);
        RunWithinBound(stream);
        stream_ = std::move(stream);
        streamGeneration_ = generation;
        stallCheck_.start();
        WatchDevices();
        // A failure reported while the start was awaited found no stream yet.
        if (stream_->HasFailed()) {
            QMetaObject::invokeMethod(
                &context_, [this, generation] { ReportFailure(generation); }, Qt::QueuedConnection);
        }
    }

    void Stop() override {
        stallCheck_.stop();
        StopRecording();
        stream_.reset();
    }

    bool IsRunning() const override { return stream_ != nullptr; }

    void SetDisplaySize(QSize size) override {
        displaySize_ = size;
        if (stream_) stream_->SetDisplaySize(size);
    }

    void StartRecording(const QString &path, RecordingHandlers handlers) override {
        if (!stream_) throw LensoraError(QStringLiteral("Nothing can be recorded: the live view is not running."));
        const quint64 recording = ++recordingCount_;
        stream_->StartRecording(path, recording);
        recordingHandlers_ = std::move(handlers);
    }

    void StopRecording() override {
        if (!stream_ || !stream_->IsRecording()) return;
        recordingHandlers_ = {};
        stream_->EndRecording(true);
    }

    bool IsRecording() const override { return stream_ && stream_->IsRecording(); }

    QImage NewestFrame() const override { return stream_ ? stream_->NewestFrame().ToImage() : QImage(); }

    std::unique_ptr<CameraControls> OpenControls(int deviceIndex) override {
        if (deviceIndex < 0 || deviceIndex >= static_cast<int>(devices_.size()))
            throw LensoraError(QStringLiteral("No video device has been chosen."));
        const auto index = static_cast<std::size_t>(deviceIndex);
        return OpenV4l2Controls(devices_[index].name, V4l2NodeOfDevice(sources_[index].device.get()));
    }

private:
    // Sets the stream's pipeline to PLAYING off the GUI thread, handling
    // waiting events (but no input) meanwhile. Throws LensoraError when the
    // device refuses, or does not answer within the bound: the stream is then
    // given up (its thread ends it when the source lets go).
    void RunWithinBound(std::unique_ptr<GstStream> &stream) {
        auto pending = std::make_shared<PendingStart>();
        GstRef<GstElement> pipeline(stream->Pipeline(), RefMode::AddRef);
        std::thread([pending, pipeline] {
            const GstStateChangeReturn result = gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
            std::unique_ptr<GstStream> givenUp;
            {
                std::lock_guard lock(pending->mutex);
                pending->done = true;
                pending->result = result;
                givenUp = std::move(pending->givenUp);
            }
            pending->changed.notify_all();
            givenUp.reset();  // here, not on the GUI thread: it may block again
        }).detach();

        const QDeadlineTimer deadline(kStartTimeoutMs);
        std::unique_lock lock(pending->mutex);
        while (!pending->done && !deadline.hasExpired()) {
            pending->changed.wait_for(lock, std::chrono::milliseconds(10));
            if (pending->done) break;
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            lock.lock();
        }
        if (!pending->done) {
            const QString name = stream->DeviceName();
            stream->CutLinks();
            pending->givenUp = std::move(stream);
            throw LensoraError(QStringLiteral("The camera \"%1\" did not start.").arg(name));
        }
        if (pending->result == GST_STATE_CHANGE_FAILURE) throw LensoraError(stream->StartFailureText());
    }

    // From the first stream on: a device that goes away stops its stream, and
    // a later start of it fails at once until the list is read again. (A
    // started provider answers every monitor from the list it keeps, so the
    // list is probed while no stream has run yet.)
    void WatchDevices() {
        if (watch_) return;
        watch_ = std::make_unique<GstDeviceWatch>(
            [link = deviceLink_](const QString &identity, bool removed) { (*link)(identity, removed); });
    }

    void DeviceChanged(const QString &identity, bool removed) {
        if (!removed) {
            removedDevices_.remove(identity);  // plugged in again
            return;
        }
        removedDevices_.insert(identity);
        if (stream_ && stream_->DeviceIdentity() == identity) stream_->NoteDisconnected();
    }

    bool IsCurrent(quint64 generation) const {
        return stream_ != nullptr && streamGeneration_ == generation;
    }

    void DeliverFrame(quint64 generation) {
        if (!IsCurrent(generation)) return;  // a stream stopped since
        const VideoFrame frame = stream_->CollectFrame();
        // Offered just before nothing was shown any more: it stays the
        // newest, for snapshots and for the showing again.
        if (displaySize_ && displaySize_->isEmpty()) return;
        if (!frame.isNull() && onFrame_) onFrame_(frame);
    }

    // Any thread: runs `call` on the GUI thread, later.
    void Post(std::function<void()> call) {
        QMetaObject::invokeMethod(&context_, std::move(call), Qt::QueuedConnection);
    }

    // The news of the recording that runs now; older news is dropped.
    bool IsCurrentRecording(quint64 generation, quint64 recording) const {
        return IsCurrent(generation) && stream_->RecordingNumber() == recording;
    }

    void RecordingStarted(quint64 generation, quint64 recording) {
        if (!IsCurrentRecording(generation, recording)) return;
        if (recordingHandlers_.started) recordingHandlers_.started();
    }

    void RecordingFailed(quint64 generation, quint64 recording) {
        if (!IsCurrentRecording(generation, recording)) return;
        const QString text = stream_->RecordingFailureText();
        const RecordingHandlers handlers = std::exchange(recordingHandlers_, {});
        stream_->EndRecording(false);
        if (handlers.failed) handlers.failed(text);
    }

    void ReportFailure(quint64 generation) {
        if (!IsCurrent(generation)) return;
        const QString text = stream_->FailureText();
        Stop();
        if (onStreamError_) onStreamError_(text);
    }

    const FrameHandler onFrame_;
    const StreamErrorHandler onStreamError_;
    QObject context_;  // GUI-thread receiver of the streams' queued calls
    QTimer stallCheck_;  // runs while a stream does
    // Cut when the back end goes, while its device watch lives on.
    using DeviceLink = CutLink<const QString &, bool>;
    const std::shared_ptr<DeviceLink> deviceLink_ = std::make_shared<DeviceLink>(
        [this](const QString &identity, bool removed) {
            Post([this, identity, removed] { DeviceChanged(identity, removed); });
        });
    std::unique_ptr<GstDeviceWatch> watch_;  // from the first stream on
    QSet<QString> removedDevices_;           // identities gone since the last reading
    std::optional<QSize> displaySize_;       // where frames are shown; unset until told
    std::vector<CaptureDevice> devices_;
    std::vector<DeviceSource> sources_;  // parallel to devices_
    quint64 generation_ = 0;             // of the last stream made
    quint64 streamGeneration_ = 0;       // of stream_
    quint64 recordingCount_ = 0;         // recordings started so far
    RecordingHandlers recordingHandlers_;  // of the recording that runs
    std::unique_ptr<GstStream> stream_;
};

}  // namespace

std::unique_ptr<CaptureBackend> CreateCaptureBackend(FrameHandler onFrame,
                                                     StreamErrorHandler onStreamError) {
    GError *raw = nullptr;
    if (!gst_init_check(nullptr, nullptr, &raw)) {
        GErrorPtr error(raw);
        throw LensoraError(QStringLiteral("GStreamer could not be started: %1")
                               .arg(error ? QString::fromUtf8(error->message) : QString()));
    }
    return std::make_unique<GstCaptureBackend>(std::move(onFrame), std::move(onStreamError));
}
