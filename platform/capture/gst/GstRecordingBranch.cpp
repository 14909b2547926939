#include "platform/capture/gst/GstRecordingBranch.h"

#include "base/LensoraError.h"
#include "platform/capture/DescriptorHeadroom.h"
#include "platform/capture/RecordingFile.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

QString CannotRecordText(const QString &path, const QString &reason) {
    return QStringLiteral("The recording \"%1\" could not be started: %2").arg(path, reason);
}

// The caps' frame rate; 30 fps where they name none.
double FramesPerSecond(const GstStructure *s) {
    int numerator = 0;
    int denominator = 1;
    if (gst_structure_get_fraction(s, "framerate", &numerator, &denominator) && numerator > 0 && denominator > 0)
        return static_cast<double>(numerator) / denominator;
    return 30.0;
}

// About 0.1 bit per pixel and frame: a picture that stays clear when it moves,
// at a size that grows with the picture (1.8 Mbit/s for 720p at 20 fps).
guint BitrateKbps(const GstStructure *s) {
    int width = 0;
    int height = 0;
    gst_structure_get_int(s, "width", &width);
    gst_structure_get_int(s, "height", &height);
    const double kbps = 0.1 * width * height * FramesPerSecond(s) / 1000.0;
    return static_cast<guint>(std::clamp(kbps, 100.0, 100000.0));
}

// A key frame every second: a player can seek in a long recording, and a
// file cut off by a crash plays up to its last second (frames after the last
// key frame in the file would not decode).
guint KeyFrameDistance(const GstStructure *s) { return static_cast<guint>(std::max(1, int(FramesPerSecond(s)))); }

// Clusters of at most a second: the frames of a cluster that was not finished
// when the program died may be lost with it.
constexpr gint64 kMaxClusterNs = GST_SECOND;

}  // namespace

GstRecordingBranch::GstRecordingBranch(GstElement *pipeline, GstElement *tee, GstCaps *caps, const QString &path,
                                       std::function<void()> onFirstFrame)
    : path_(path),
      onFirstFrame_(std::move(onFirstFrame)),
      pipeline_(pipeline, RefMode::AddRef),
      tee_(tee, RefMode::AddRef) {
    Build(caps);
}

void GstRecordingBranch::Build(GstCaps *caps) {
    if (caps == nullptr || gst_caps_is_empty(caps) || !gst_caps_is_fixed(caps))
        throw LensoraError(CannotRecordText(path_, QStringLiteral("the stream has no fixed format yet.")));
    const GstStructure *s = gst_caps_get_structure(caps, 0);
    const bool jpeg = gst_structure_has_name(s, "image/jpeg");
    const bool raw = gst_structure_has_name(s, "video/x-raw");
    if (!jpeg && !raw) {
        GCharPtr text(gst_caps_to_string(caps));
        throw LensoraError(CannotRecordText(
            path_, QStringLiteral("its format %1 cannot be recorded.").arg(QString::fromUtf8(text.get()))));
    }

    std::vector<GstRef<GstElement>> chain;
    chain.push_back(MakeElement("queue", "the GStreamer core"));
    // A short queue that drops the oldest frames when the file or the encoder
    // falls behind: the camera's buffers go back to it, and the live view
    // never waits for the recording.
    g_object_set(chain.back().get(), "max-size-buffers", 8u, "max-size-bytes", 0u, "max-size-time", guint64{0},
                 nullptr);
    gst_util_set_object_arg(G_OBJECT(chain.back().get()), "leaky", "downstream");
    if (raw) {
        chain.push_back(MakeElement("videoconvert", "gstreamer1.0-plugins-base"));
        chain.push_back(MakeElement("capsfilter", "the GStreamer core"));
        // 4:2:0, which every H.264 player decodes; NV12 and I420 pass as they are.
        GstRef<GstCaps> planar(gst_caps_from_string("video/x-raw,format=(string){I420,NV12}"), RefMode::Take);
        g_object_set(chain.back().get(), "caps", planar.get(), nullptr);
        chain.push_back(MakeElement("x264enc", "gstreamer1.0-plugins-ugly"));
        GstElement *encoder = chain.back().get();
        gst_util_set_object_arg(G_OBJECT(encoder), "speed-preset", "veryfast");
        // No frames held back: a stop writes everything up to the last frame.
        gst_util_set_object_arg(G_OBJECT(encoder), "tune", "zerolatency");
        g_object_set(encoder, "bitrate", BitrateKbps(s), "key-int-max", KeyFrameDistance(s), nullptr);
    }
    chain.push_back(MakeElement("matroskamux", "gstreamer1.0-plugins-good"));
    // The file starts at its first frame, whenever in the stream that came.
    g_object_set(chain.back().get(), "offset-to-zero", TRUE, "max-cluster-duration", kMaxClusterNs, nullptr);
    // Into the file that Start opens: each write goes to it at once (filesink
    // would keep up to 64 KiB back), and the file can be synced meanwhile.
    chain.push_back(MakeElement("fdsink", "the GStreamer core"));
    GstElement *file = chain.back().get();
    fileSink_ = chain.back();
    // No clock to wait for, and no preroll that would take the running
    // pipeline out of its state when the branch joins it.
    g_object_set(file, "sync", FALSE, "async", FALSE, nullptr);

    bin_ = GstRef<GstElement>::Sink(gst_bin_new("lensora-recording"));
    for (const auto &element : chain) gst_bin_add(GST_BIN(bin_.get()), element.get());
    for (std::size_t i = 1; i < chain.size(); ++i) {
        if (!gst_element_link(chain[i - 1].get(), chain[i].get()))
            throw LensoraError(CannotRecordText(path_, QStringLiteral("its elements do not link.")));
    }
    GstRef<GstPad> queueSink(gst_element_get_static_pad(chain.front().get(), "sink"), RefMode::Take);
    binSink_ = GstRef<GstPad>(gst_ghost_pad_new("sink", queueSink.get()), RefMode::AddRef);
    gst_element_add_pad(bin_.get(), binSink_.get());
    if (!gst_pad_query_accept_caps(binSink_.get(), caps)) {
        GCharPtr text(gst_caps_to_string(caps));
        throw LensoraError(CannotRecordText(
            path_, QStringLiteral("its format %1 cannot be recorded.").arg(QString::fromUtf8(text.get()))));
    }
    // The recording starts with the first frame that enters it (the encoder's
    // start-up comes after, and the file's times are the camera's anyway).
    gst_pad_add_probe(queueSink.get(), GST_PAD_PROBE_TYPE_BUFFER, &GstRecordingBranch::OnFirstFrame, this, nullptr);
    GstRef<GstPad> fileSink(gst_element_get_static_pad(file, "sink"), RefMode::Take);
    gst_pad_add_probe(fileSink.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &GstRecordingBranch::OnFileEvent, this,
                      nullptr);
}

void GstRecordingBranch::Start() {
    // The file, the encoder's buffer pools and the queue's thread.
    if (!HasDescriptorsLeft(16)) throw LensoraError(CannotRecordText(path_, NoDescriptorsLeftReason()));
    try {
        file_ = std::make_unique<RecordingFile>(path_);
    } catch (const LensoraError &error) {
        throw LensoraError(CannotRecordText(path_, error.text()));
    }
    g_object_set(fileSink_.get(), "fd", file_->Descriptor(), nullptr);
    gst_bin_add(GST_BIN(pipeline_.get()), bin_.get());
    inPipeline_ = true;
    // An error is posted (and noted) before this returns.
    if (!gst_element_sync_state_with_parent(bin_.get()) || failed_) {
        const QString reason = ErrorReason();
        Abandon();
        throw LensoraError(CannotRecordText(path_, reason.isEmpty() ? QStringLiteral("the file cannot be written.")
                                                                    : reason));
    }
    teePad_ = GstRef<GstPad>(gst_element_request_pad_simple(tee_.get(), "src_%u"), RefMode::Take);
    if (!teePad_) {
        Abandon();
        throw LensoraError(CannotRecordText(path_, QStringLiteral("the stream cannot be split.")));
    }
    gst_pad_add_probe(teePad_.get(),
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                                                   GST_PAD_PROBE_TYPE_EVENT_UPSTREAM),
                      &GstRecordingBranch::OnTeeData, this, nullptr);
    if (gst_pad_link(teePad_.get(), binSink_.get()) != GST_PAD_LINK_OK) {
        Abandon();
        throw LensoraError(CannotRecordText(path_, QStringLiteral("the stream cannot be split.")));
    }
    file_->StartSyncing();
}

void GstRecordingBranch::Abandon() {
    Remove();
    if (file_) file_->Close(true);
}

void GstRecordingBranch::Remove() {
    if (teePad_) {
        // The tee lets a pad go between two frames.
        gst_element_release_request_pad(tee_.get(), teePad_.get());
        teePad_.reset();
    }
    if (inPipeline_) {
        gst_element_set_state(bin_.get(), GST_STATE_NULL);
        gst_bin_remove(GST_BIN(pipeline_.get()), bin_.get());
        inPipeline_ = false;
    }
    if (file_) file_->Close(false);   // nothing writes into it any more
}

bool GstRecordingBranch::Finish(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    const auto waitFor = [&](const bool &flag) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)),
                                 [&] { return flag || !errorReason_.isEmpty(); }) &&
               flag;
    };
    bool complete = false;
    if (teePad_ && !failed_) {
        gst_pad_add_probe(teePad_.get(), GST_PAD_PROBE_TYPE_IDLE, &GstRecordingBranch::OnTeeIdle, this, nullptr);
        if (waitFor(unlinked_)) {
            gst_pad_send_event(binSink_.get(), gst_event_new_eos());
            complete = waitFor(endWritten_);
        }
    }
    Remove();
    return complete && !failed_;
}

bool GstRecordingBranch::Contains(GstObject *source) const {
    if (source == nullptr || !bin_) return false;
    GstObject *bin = GST_OBJECT(bin_.get());
    return source == bin || gst_object_has_as_ancestor(source, bin);
}

bool GstRecordingBranch::NoteError(const QString &reason) {
    {
        std::lock_guard lock(mutex_);
        if (failed_) return false;
        failed_ = true;
        errorReason_ = reason.isEmpty() ? QStringLiteral("the recording failed.") : reason;
    }
    changed_.notify_all();
    return true;
}

QString GstRecordingBranch::ErrorReason() const {
    std::lock_guard lock(mutex_);
    return errorReason_;
}

// Streaming thread of the tee.
GstPadProbeReturn GstRecordingBranch::OnTeeData(GstPad *, GstPadProbeInfo *info, gpointer data) {
    auto *self = static_cast<GstRecordingBranch *>(data);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_UPSTREAM) {
        // The branch asks nothing of the camera: a renegotiation would
        // disturb the live view.
        return GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_RECONFIGURE ? GST_PAD_PROBE_DROP
                                                                                         : GST_PAD_PROBE_OK;
    }
    return self->failed_ ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

// Streaming thread of the tee.
GstPadProbeReturn GstRecordingBranch::OnFirstFrame(GstPad *, GstPadProbeInfo *, gpointer data) {
    auto *self = static_cast<GstRecordingBranch *>(data);
    if (self->onFirstFrame_) self->onFirstFrame_();
    return GST_PAD_PROBE_REMOVE;
}

// Streaming thread of the branch.
GstPadProbeReturn GstRecordingBranch::OnFileEvent(GstPad *, GstPadProbeInfo *info, gpointer data) {
    auto *self = static_cast<GstRecordingBranch *>(data);
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
        {
            std::lock_guard lock(self->mutex_);
            self->endWritten_ = true;
        }
        self->changed_.notify_all();
    }
    return GST_PAD_PROBE_OK;
}

// Whichever thread finds the tee's pad idle: the branch is cut off between
// two frames, so it never sees half of the stream's data after its end.
GstPadProbeReturn GstRecordingBranch::OnTeeIdle(GstPad *pad, GstPadProbeInfo *, gpointer data) {
    auto *self = static_cast<GstRecordingBranch *>(data);
    gst_pad_unlink(pad, self->binSink_.get());
    {
        std::lock_guard lock(self->mutex_);
        self->unlinked_ = true;
    }
    self->changed_.notify_all();
    return GST_PAD_PROBE_REMOVE;
}
