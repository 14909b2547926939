// The capture back end on GStreamer: devices and their formats from a
// GstDeviceMonitor, and per running stream one pipeline
//   device -> capsfilter -> [jpegdec] -> [deinterlace] -> appsink
// whose raw frames reach the GUI thread through a FrameSlot. They stay in the
// camera's format: the window converts them into its own pixels as it shows
// them (one conversion per frame, where a videoconvert here would add a copy).

#include "app/LensoraError.h"
#include "platform/capture/Capture.h"
#include "platform/capture/FrameSlot.h"
#include "platform/capture/GstFormatList.h"
#include "platform/capture/GstFramePixels.h"
#include "platform/capture/GstHandle.h"

#include <QMetaObject>
#include <QObject>
#include <gst/app/gstappsink.h>

#include <mutex>

namespace {

QString CannotOpenText(const QString &device, const QString &reason) {
    return QStringLiteral("The video device \"%1\" could not be opened: %2").arg(device, reason);
}

QString StreamFailedText(const QString &device, const QString &reason) {
    return QStringLiteral("The video stream of \"%1\" failed: %2").arg(device, reason);
}

GstRef<GstElement> MakeElement(const char *factory) {
    auto element = GstRef<GstElement>::Sink(gst_element_factory_make(factory, nullptr));
    if (!element) {
        throw LensoraError(
            QStringLiteral("The GStreamer element \"%1\" is missing: install the GStreamer "
                           "base and good plug-ins.")
                .arg(QString::fromLatin1(factory)));
    }
    return element;
}

// One opened device and its running pipeline. Made and destroyed on the GUI
// thread; the pipeline's threads reach it only through OnNewSample and
// OnBusMessage, which stop before the destructor returns.
class GstStream {
public:
    // `requestFrame` and `reportFailure` run on streaming threads and must post
    // a queued call to the GUI thread (Frames().Collect(), FailureText()).
    GstStream(QString deviceName, std::function<void()> requestFrame,
              std::function<void()> reportFailure)
        : deviceName_(std::move(deviceName)),
          reportFailure_(std::move(reportFailure)),
          frames_(std::move(requestFrame)) {}

    ~GstStream() {
        // Joins the streaming threads: no callback runs after this.
        if (pipeline_) gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
        if (bus_) gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
    }

    GstStream(const GstStream &) = delete;
    GstStream &operator=(const GstStream &) = delete;

    // Builds the pipeline for `choice` and runs it. Throws LensoraError when an
    // element is missing or the device does not open.
    void Open(GstDevice *device, const GstFormatChoice &choice) {
        pipeline_ = GstRef<GstElement>::Sink(gst_pipeline_new("lensora-capture"));
        bus_ = GstRef<GstBus>(gst_pipeline_get_bus(GST_PIPELINE(pipeline_.get())), RefMode::Take);
        // Every message is seen where it is posted and dropped: nothing piles up
        // on a bus that nobody pops.
        gst_bus_set_sync_handler(bus_.get(), &GstStream::OnBusMessage, this, nullptr);

        std::vector<GstRef<GstElement>> chain;
        chain.push_back(GstRef<GstElement>::Sink(gst_device_create_element(device, "source")));
        if (!chain.back())
            throw LensoraError(CannotOpenText(deviceName_, QStringLiteral("it has no source.")));

        chain.push_back(MakeElement("capsfilter"));
        GstRef<GstCaps> caps(gst_caps_from_string(choice.caps.toUtf8().constData()), RefMode::Take);
        g_object_set(chain.back().get(), "caps", caps.get(), nullptr);
        if (choice.format.subType == QLatin1String("MJPG")) chain.push_back(MakeElement("jpegdec"));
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
        if (gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) ==
            GST_STATE_CHANGE_FAILURE) {
            const QString reason = FailureReason();
            throw LensoraError(CannotOpenText(
                deviceName_, reason.isEmpty() ? QStringLiteral("it refused to start.") : reason));
        }
    }

    FrameSlot &Frames() { return frames_; }

    // The text for the failure that reportFailure announced.
    QString FailureText() const { return StreamFailedText(deviceName_, FailureReason()); }

private:
    GstRef<GstElement> MakeSink() {
        GstRef<GstElement> sink = MakeElement("appsink");
        // Any raw format in plain memory: the frames are converted as they are
        // shown.
        GstRef<GstCaps> raw(gst_caps_from_string("video/x-raw"), RefMode::Take);
        // Only the newest frame counts: no queue, no waiting for the clock.
        g_object_set(sink.get(), "caps", raw.get(), "max-buffers", 1u, "drop", TRUE, "sync",
                     FALSE, "enable-last-sample", FALSE, nullptr);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &GstStream::OnNewSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, this, nullptr);
        return sink;
    }

    // Streaming thread.
    static GstFlowReturn OnNewSample(GstAppSink *sink, gpointer data) {
        auto *self = static_cast<GstStream *>(data);
        GstRef<GstSample> sample(gst_app_sink_pull_sample(sink), RefMode::Take);
        if (!sample) return GST_FLOW_FLUSHING;
        if (auto pixels = GstFramePixels::FromSample(std::move(sample)))
            self->frames_.Offer(VideoFrame(std::move(pixels)));
        return GST_FLOW_OK;
    }

    // Whichever thread posts the message.
    static GstBusSyncReply OnBusMessage(GstBus *, GstMessage *message, gpointer data) {
        auto *self = static_cast<GstStream *>(data);
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError *raw = nullptr;
            gst_message_parse_error(message, &raw, nullptr);
            GErrorPtr error(raw);
            self->NoteFailure(error ? QString::fromUtf8(error->message) : QString());
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
            self->NoteFailure(QStringLiteral("The stream ended."));
        }
        return GST_BUS_DROP;
    }

    // Keeps the first failure and reports it once; later ones (elements
    // downstream of a failed one post their own) add nothing.
    void NoteFailure(const QString &reason) {
        {
            std::lock_guard lock(failureMutex_);
            if (failed_) return;
            failed_ = true;
            failureReason_ = reason;
        }
        reportFailure_();
    }

    QString FailureReason() const {
        std::lock_guard lock(failureMutex_);
        return failureReason_;
    }

    const QString deviceName_;
    const std::function<void()> reportFailure_;
    FrameSlot frames_;
    mutable std::mutex failureMutex_;
    bool failed_ = false;     // guarded by failureMutex_
    QString failureReason_;   // guarded by failureMutex_
    GstRef<GstElement> pipeline_;
    GstRef<GstBus> bus_;
};

struct DeviceSource {
    GstRef<GstDevice> device;
    std::vector<GstFormatChoice> choices;  // parallel to the device's formats
};

class GstCaptureBackend final : public CaptureBackend {
public:
    GstCaptureBackend(FrameHandler onFrame, StreamErrorHandler onStreamError)
        : onFrame_(std::move(onFrame)), onStreamError_(std::move(onStreamError)) {}

    ~GstCaptureBackend() override { Stop(); }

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

        std::vector<CaptureDevice> devices;
        std::vector<DeviceSource> sources;
        for (GstRef<GstDevice> &device : owned) {
            GCharPtr name(gst_device_get_display_name(device.get()));
            GstRef<GstCaps> caps(gst_device_get_caps(device.get()), RefMode::Take);
            DeviceSource source{std::move(device), FormatsFromCaps(caps.get())};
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
        const quint64 generation = ++generation_;
        auto stream = std::make_unique<GstStream>(
            device.name,
            [this, generation] {
                QMetaObject::invokeMethod(
                    &context_, [this, generation] { DeliverFrame(generation); },
                    Qt::QueuedConnection);
            },
            [this, generation] {
                QMetaObject::invokeMethod(
                    &context_, [this, generation] { ReportFailure(generation); },
                    Qt::QueuedConnection);
            });
        const int chosen = formatIndex < 0 ? DefaultFormatIndex(device.formats) : formatIndex;
        stream->Open(source.device.get(), source.choices[static_cast<size_t>(chosen)]);
        stream_ = std::move(stream);
        streamGeneration_ = generation;
    }

    void Stop() override { stream_.reset(); }

    bool IsRunning() const override { return stream_ != nullptr; }

    QImage NewestFrame() const override { return stream_ ? stream_->Frames().Newest().ToImage() : QImage(); }

private:
    bool IsCurrent(quint64 generation) const {
        return stream_ != nullptr && streamGeneration_ == generation;
    }

    void DeliverFrame(quint64 generation) {
        if (!IsCurrent(generation)) return;  // a stream stopped since
        const VideoFrame frame = stream_->Frames().Collect();
        if (!frame.isNull() && onFrame_) onFrame_(frame);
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
    std::vector<CaptureDevice> devices_;
    std::vector<DeviceSource> sources_;  // parallel to devices_
    quint64 generation_ = 0;             // of the last stream made
    quint64 streamGeneration_ = 0;       // of stream_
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
