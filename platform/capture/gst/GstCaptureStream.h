#pragma once
// One opened device and its running pipeline
//   device -> capsfilter -> tee -> [jpegdec] [deinterlace] -> appsink
// with its frame intake, its health and, while one runs, its recording: a
// branch of its own on the tee (GstRecordingBranch); a tee with one pad hands
// each buffer on as it is.
//
// Threads: made and destroyed on the GUI thread, where every member is
// called; the pipeline's threads reach it only through the intake and the bus
// handler, which stop before the destructor returns, and reach the back end
// only through the links, which CutLinks cuts.

#include "platform/VideoFrame.h"
#include "platform/capture/CutLink.h"
#include "platform/capture/StreamHealth.h"
#include "platform/capture/gst/GstFormatList.h"
#include "platform/capture/gst/GstFrameIntake.h"
#include "platform/capture/gst/GstHandle.h"
#include "platform/capture/gst/GstRecordingBranch.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class GstCaptureStream {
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
    GstCaptureStream(QString deviceName, QString deviceIdentity, Links links);
    ~GstCaptureStream();
    GstCaptureStream(const GstCaptureStream &) = delete;
    GstCaptureStream &operator=(const GstCaptureStream &) = delete;

    // Builds the pipeline for `choice`. Throws LensoraError when an element is
    // missing or the elements do not link.
    void Build(GstDevice *device, const GstFormatChoice &choice);
    GstElement *Pipeline() const { return pipeline_.get(); }
    // The text for a start that failed.
    QString StartFailureText() const;
    // From now on nothing of this stream reaches the back end.
    void CutLinks();

    const QString &DeviceName() const { return deviceName_; }
    const QString &DeviceIdentity() const { return deviceIdentity_; }

    void SetDisplaySize(QSize size) { intake_.SetDisplaySize(size); }
    VideoFrame CollectFrame() { return intake_.CollectFrame(); }
    VideoFrame NewestFrame() const { return intake_.NewestFrame(); }
    StreamHealth &Health() { return health_; }

    // Starts recording into `path` as recording number `recording`. Throws
    // LensoraError (see CaptureBackend::StartRecording).
    void StartRecording(const QString &path, quint64 recording);
    bool IsRecording() const;
    quint64 RecordingNumber() const;
    QString RecordingFailureText() const;
    // Ends the recording: `complete` sends the end of stream through it and
    // waits (bounded) for the file's end; otherwise the branch is taken out
    // as it is (after its failure). The branch stays known to the bus
    // handler until it is out of the pipeline, so its errors never count as
    // the stream's.
    void EndRecording(bool complete);

private:
    static GstBusSyncReply OnBusMessage(GstBus *, GstMessage *message, gpointer data);
    void HandleMessage(GstMessage *message);
    bool RecordingMessage(GstMessage *message, const QString &reason);
    void Unregister();

    const QString deviceName_;
    const QString deviceIdentity_;
    const std::shared_ptr<CutLink<>> requestFrame_;
    const std::shared_ptr<CutLink<>> reportFailure_;
    const std::shared_ptr<CutLink<quint64>> recordingStarted_;
    const std::shared_ptr<CutLink<quint64>> recordingFailed_;
    StreamHealth health_;
    GstFrameIntake intake_;
    GstRef<GstElement> pipeline_;
    GstRef<GstBus> bus_;
    GstRef<GstElement> tee_;
    mutable std::mutex recordingMutex_;
    std::unique_ptr<GstRecordingBranch> recording_;   // guarded by recordingMutex_
    quint64 recordingNumber_ = 0;                     // guarded by recordingMutex_
};
