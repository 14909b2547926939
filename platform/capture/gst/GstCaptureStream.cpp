#include "platform/capture/gst/GstCaptureStream.h"

#include "base/LensoraError.h"
#include "platform/capture/CaptureTexts.h"

#include <QDeadlineTimer>

#include <chrono>
#include <thread>
#include <vector>

namespace {
// How long a stop waits for a recording's file to be completed.
constexpr int kRecordingFinishMs = 3000;
// How long a recording waits for a stream that has just started to fix its format.
constexpr int kFormatFixMs = 1000;
}  // namespace

GstCaptureStream::GstCaptureStream(QString deviceName, QString deviceIdentity, Links links)
    : deviceName_(std::move(deviceName)),
      deviceIdentity_(std::move(deviceIdentity)),
      requestFrame_(std::make_shared<CutLink<>>(std::move(links.requestFrame))),
      reportFailure_(std::make_shared<CutLink<>>(std::move(links.reportFailure))),
      recordingStarted_(std::make_shared<CutLink<quint64>>(std::move(links.recordingStarted))),
      recordingFailed_(std::make_shared<CutLink<quint64>>(std::move(links.recordingFailed))),
      health_(deviceName_, [link = reportFailure_] { (*link)(); }),
      intake_(health_, [link = requestFrame_] { (*link)(); }) {}

GstCaptureStream::~GstCaptureStream() {
    EndRecording(false);
    // Joins the streaming threads: no callback runs after this.
    if (pipeline_) gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    if (bus_) gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
}

void GstCaptureStream::Build(GstDevice *device, const GstFormatChoice &choice) {
    pipeline_ = GstRef<GstElement>::Sink(gst_pipeline_new("lensora-capture"));
    bus_ = GstRef<GstBus>(gst_pipeline_get_bus(GST_PIPELINE(pipeline_.get())), RefMode::Take);
    // Every message is seen where it is posted and dropped: nothing piles up
    // on a bus that nobody pops.
    gst_bus_set_sync_handler(bus_.get(), &GstCaptureStream::OnBusMessage, this, nullptr);

    std::vector<GstRef<GstElement>> chain;
    chain.push_back(GstRef<GstElement>::Sink(gst_device_create_element(device, "source")));
    if (!chain.back()) throw LensoraError(CannotOpenText(deviceName_, QStringLiteral("it has no source.")));
    GstFrameIntake::AskForCopies(chain.back().get());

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
    chain.push_back(intake_.MakeSink());

    for (const auto &element : chain) gst_bin_add(GST_BIN(pipeline_.get()), element.get());
    for (std::size_t i = 1; i < chain.size(); ++i) {
        if (!gst_element_link(chain[i - 1].get(), chain[i].get())) {
            throw LensoraError(
                CannotOpenText(deviceName_, QStringLiteral("its format %1 cannot be shown.").arg(choice.caps)));
        }
    }
    if (choice.format.frameRateNumerator > 0) {
        health_.SetFrameInterval(1000LL * choice.format.frameRateDenominator / choice.format.frameRateNumerator);
    }
}

QString GstCaptureStream::StartFailureText() const {
    const QString reason = health_.FailureReason();
    return CannotOpenText(deviceName_, reason.isEmpty() ? QStringLiteral("it refused to start.") : reason);
}

void GstCaptureStream::CutLinks() {
    requestFrame_->Cut();
    reportFailure_->Cut();
    recordingStarted_->Cut();
    recordingFailed_->Cut();
}

void GstCaptureStream::StartRecording(const QString &path, quint64 recording) {
    if (IsRecording()) throw LensoraError(QStringLiteral("A recording is running already."));
    GstRef<GstPad> teeSink(gst_element_get_static_pad(tee_.get(), "sink"), RefMode::Take);
    GstRef<GstCaps> caps(gst_pad_get_current_caps(teeSink.get()), RefMode::Take);
    // A stream that has only just started (a view that came back with its
    // camera) fixes its format within a frame or two.
    const QDeadlineTimer deadline(kFormatFixMs);
    while (!caps && !deadline.hasExpired()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        caps = GstRef<GstCaps>(gst_pad_get_current_caps(teeSink.get()), RefMode::Take);
    }
    auto branch = std::make_unique<GstRecordingBranch>(pipeline_.get(), tee_.get(), caps.get(), path,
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

bool GstCaptureStream::IsRecording() const {
    std::lock_guard lock(recordingMutex_);
    return recording_ != nullptr;
}

quint64 GstCaptureStream::RecordingNumber() const {
    std::lock_guard lock(recordingMutex_);
    return recording_ ? recordingNumber_ : 0;
}

QString GstCaptureStream::RecordingFailureText() const {
    std::lock_guard lock(recordingMutex_);
    if (!recording_) return QString();
    return QStringLiteral("The recording \"%1\" failed and was stopped: %2")
        .arg(recording_->Path(), recording_->ErrorReason());
}

void GstCaptureStream::EndRecording(bool complete) {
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

void GstCaptureStream::Unregister() {
    std::unique_ptr<GstRecordingBranch> branch;
    std::lock_guard lock(recordingMutex_);
    branch = std::move(recording_);   // destroyed out of the pipeline: it posts nothing more
}

// A message of the recording's branch: its error ends the recording alone.
// True when the message was the branch's.
bool GstCaptureStream::RecordingMessage(GstMessage *message, const QString &reason) {
    std::lock_guard lock(recordingMutex_);
    if (!recording_ || !recording_->Contains(GST_MESSAGE_SRC(message))) return false;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && recording_->NoteError(reason))
        (*recordingFailed_)(recordingNumber_);
    return true;
}

// Whichever thread posts the message. A handler that drops a message owns
// it: each one holds its source, and every message kept would keep the whole
// pipeline (and its bus's descriptors) alive.
GstBusSyncReply GstCaptureStream::OnBusMessage(GstBus *, GstMessage *message, gpointer data) {
    const GstRef<GstMessage> dropped(message, RefMode::Take);
    static_cast<GstCaptureStream *>(data)->HandleMessage(message);
    return GST_BUS_DROP;
}

void GstCaptureStream::HandleMessage(GstMessage *message) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *raw = nullptr;
        gst_message_parse_error(message, &raw, nullptr);
        GErrorPtr error(raw);
        const QString reason = error ? QString::fromUtf8(error->message) : QString();
        if (RecordingMessage(message, reason)) return;
        health_.NoteFailure(reason, StreamFailedText(deviceName_, reason));
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        if (RecordingMessage(message, QString())) return;
        const QString reason = QStringLiteral("The stream ended.");
        health_.NoteFailure(reason, StreamFailedText(deviceName_, reason));
    }
}
