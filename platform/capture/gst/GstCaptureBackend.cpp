// The capture back end on GStreamer: the devices and their formats
// (GstDevices), and per running stream one pipeline (GstCaptureStream) whose frames
// reach the GUI thread through its frame intake. Here: the start within its
// bound, the stop, and the queued calls of the streams, each checked against
// the stream that runs now.

#include "base/LensoraError.h"
#include "platform/capture/BoundedStart.h"
#include "platform/capture/Capture.h"
#include "platform/capture/CaptureTexts.h"
#include "platform/capture/DescriptorHeadroom.h"
#include "platform/capture/gst/GstCaptureStream.h"
#include "platform/capture/gst/GstDeviceNode.h"
#include "platform/capture/gst/GstDevices.h"
#include "platform/capture/gst/GstHandle.h"
#include "platform/capture/v4l2/V4l2Controls.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// How long a start may take before the window gets on without it: a source
// waiting for a device that is gone (pipewiresrc waits 30 s) must not freeze it.
constexpr int kStartTimeoutMs = 5000;
// How often a running stream is looked at for a stall.
constexpr int kStallCheckMs = 500;
// Descriptors a stream may open (its buses, buffer pools and device) that
// must be free before it starts.
constexpr int kStreamDescriptors = 32;

class GstCaptureBackend final : public CaptureBackend {
public:
    GstCaptureBackend(FrameHandler onFrame, StreamErrorHandler onStreamError)
        : onFrame_(std::move(onFrame)),
          onStreamError_(std::move(onStreamError)),
          devices_([this](const QString &identity) { DeviceGone(identity); },
                   [this] {
                       if (devicesChanged_) devicesChanged_();
                   }) {
        stallCheck_.setInterval(kStallCheckMs);
        QObject::connect(&stallCheck_, &QTimer::timeout, &context_, [this] {
            if (stream_) stream_->Health().CheckForStall();
        });
    }

    ~GstCaptureBackend() override { Stop(); }

    void RefreshDevices() override { devices_.Refresh(); }

    void SetDevicesChangedHandler(std::function<void()> changed) override { devicesChanged_ = std::move(changed); }

    const std::vector<CaptureDevice> &Devices() const override { return devices_.Devices(); }

    void Start(int deviceIndex, int formatIndex) override {
        Stop();
        const std::vector<CaptureDevice> &devices = devices_.Devices();
        if (deviceIndex < 0 || deviceIndex >= static_cast<int>(devices.size()))
            throw LensoraError(QStringLiteral("No video device has been chosen."));
        const CaptureDevice &device = devices[static_cast<size_t>(deviceIndex)];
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
        const DeviceSource &source = devices_.Source(deviceIndex);
        if (devices_.IsGone(source.identity)) throw LensoraError(DeviceGoneText(device.name));
        if (!HasDescriptorsLeft(kStreamDescriptors))
            throw LensoraError(CannotOpenText(device.name, NoDescriptorsLeftReason()));
        const quint64 generation = ++generation_;
        auto stream = std::make_unique<GstCaptureStream>(
            device.name, source.identity,
            GstCaptureStream::Links{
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
        if (!RunWithinBound(stream)) return;   // stopped while it started
        stream_ = std::move(stream);
        if (displaySize_) stream_->SetDisplaySize(*displaySize_);   // as the window is now
        streamGeneration_ = generation;
        stallCheck_.start();
        // A failure reported while the start was awaited found no stream yet.
        if (stream_->Health().HasFailed()) Post([this, generation] { ReportFailure(generation); });
    }

    void Stop() override {
        if (starting_) starting_->Cancel();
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

    VideoFrame NewestFrame() const override { return stream_ ? stream_->NewestFrame() : VideoFrame(); }

    std::unique_ptr<CameraControls> OpenControls(int deviceIndex) override {
        if (deviceIndex < 0 || deviceIndex >= static_cast<int>(devices_.Devices().size()))
            throw LensoraError(QStringLiteral("No video device has been chosen."));
        return OpenV4l2Controls(devices_.Devices()[static_cast<std::size_t>(deviceIndex)].name,
                                V4l2NodeOfDevice(devices_.Source(deviceIndex).device.get()));
    }

private:
    // Sets the stream's pipeline to PLAYING off the GUI thread (BoundedStart),
    // handling every event meanwhile. False when a Stop (or another Start)
    // came from one of them: the stream is then given up. Throws LensoraError
    // when the device refuses, or does not answer within the bound: the
    // stream is given up too (its thread ends it when the source lets go).
    bool RunWithinBound(std::unique_ptr<GstCaptureStream> &stream) {
        GstRef<GstElement> pipeline(stream->Pipeline(), RefMode::AddRef);
        const QString name = stream->DeviceName();
        const auto start = std::make_shared<BoundedStart>();
        starting_ = start;
        const BoundedStart::Outcome outcome = start->Run(
            [pipeline] { return gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE; },
            [&stream]() -> std::function<void()> {
                stream->CutLinks();
                return [givenUp = std::shared_ptr<GstCaptureStream>(std::move(stream))]() mutable { givenUp.reset(); };
            },
            kStartTimeoutMs);
        if (starting_ == start) starting_.reset();   // a Start from an event made one of its own
        switch (outcome) {
        case BoundedStart::Outcome::Started: return true;
        case BoundedStart::Outcome::Cancelled: return false;
        case BoundedStart::Outcome::TimedOut: throw LensoraError(DidNotStartText(name));
        case BoundedStart::Outcome::Failed: break;
        }
        throw LensoraError(stream->StartFailureText());
    }

    void DeviceGone(const QString &identity) {
        if (stream_ && stream_->DeviceIdentity() == identity) stream_->Health().NoteDisconnected();
    }

    bool IsCurrent(quint64 generation) const { return stream_ != nullptr && streamGeneration_ == generation; }

    void DeliverFrame(quint64 generation) {
        if (!IsCurrent(generation)) return;  // a stream stopped since
        const VideoFrame frame = stream_->CollectFrame();
        // Offered just before nothing was shown any more: it stays the
        // newest, for snapshots and for the showing again.
        if (displaySize_ && displaySize_->isEmpty()) return;
        if (!frame.isNull() && onFrame_) onFrame_(frame);
    }

    // Any thread: runs `call` on the GUI thread, later.
    void Post(std::function<void()> call) { QMetaObject::invokeMethod(&context_, std::move(call), Qt::QueuedConnection); }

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
        const QString text = stream_->Health().FailureText();
        Stop();
        if (onStreamError_) onStreamError_(text);
    }

    const FrameHandler onFrame_;
    const StreamErrorHandler onStreamError_;
    QObject context_;    // GUI-thread receiver of the streams' queued calls
    QTimer stallCheck_;  // runs while a stream does
    std::function<void()> devicesChanged_;
    GstDevices devices_;
    std::optional<QSize> displaySize_;   // where frames are shown; unset until told
    quint64 generation_ = 0;             // of the last stream made
    quint64 streamGeneration_ = 0;       // of stream_
    quint64 recordingCount_ = 0;         // recordings started so far
    RecordingHandlers recordingHandlers_;  // of the recording that runs
    std::shared_ptr<BoundedStart> starting_;   // while a start is awaited
    std::unique_ptr<GstCaptureStream> stream_;
};

}  // namespace

std::unique_ptr<CaptureBackend> CreateCaptureBackend(FrameHandler onFrame, StreamErrorHandler onStreamError) {
    GError *raw = nullptr;
    if (!gst_init_check(nullptr, nullptr, &raw)) {
        GErrorPtr error(raw);
        throw LensoraError(QStringLiteral("GStreamer could not be started: %1")
                               .arg(error ? QString::fromUtf8(error->message) : QString()));
    }
    return std::make_unique<GstCaptureBackend>(std::move(onFrame), std::move(onStreamError));
}
