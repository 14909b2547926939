#pragma once
// Where a stream's frames come in: the appsink that ends its pipeline and the
// probe before it, the memory rule, MJPEG decoded at the size shown, and the
// one store of the stream's newest frame (a FrameSlot).
//
// Frames stay in the camera's format; the window converts them into its own
// pixels as it shows them (one conversion per frame, where a videoconvert
// would add a copy). MJPEG frames arrive compressed and are decoded at the
// size the window shows them (see JpegFramePixels). While nothing is shown a
// frame is only kept as it came (no sample for the sink, no JPEG header read,
// nothing converted) and made a frame if somebody takes it.
//
// Threads: the streaming thread runs the sink's callbacks; SetDisplaySize and
// CollectFrame are called on the GUI thread, NewestFrame on any.

#include "platform/VideoFrame.h"
#include "platform/capture/FrameSlot.h"
#include "platform/capture/StreamHealth.h"
#include "platform/capture/gst/GstHandle.h"

#include <QSize>
#include <gst/app/gstappsink.h>

#include <atomic>
#include <functional>

class GstFrameIntake {
public:
    // `requestFrame` runs on the streaming thread and must post a queued call
    // of CollectFrame(); `health` hears of every frame that comes and of JPEG
    // frames that do not decode. Both must outlive the sink's streaming.
    GstFrameIntake(StreamHealth &health, std::function<void()> requestFrame);
    GstFrameIntake(const GstFrameIntake &) = delete;
    GstFrameIntake &operator=(const GstFrameIntake &) = delete;

    // The appsink that ends the pipeline, calling into this intake: any raw
    // format in plain memory, JPEG as it comes. Throws LensoraError when
    // GStreamer has no appsink.
    GstRef<GstElement> MakeSink();
    // Asks a source that can copy its buffers out of its own pool to do so.
    static void AskForCopies(GstElement *source);

    // The size the window shows frames at; empty while nothing is shown.
    // Shown again, the window gets the newest frame at once.
    void SetDisplaySize(QSize size);

    // GUI thread, from the call `requestFrame` posted: the newest frame.
    VideoFrame CollectFrame() { return frames_.Collect(); }
    // Any thread: the newest frame, left for the live view (snapshots).
    VideoFrame NewestFrame() const { return frames_.Newest(); }

private:
    static GstPadProbeReturn OnBufferWhileUnseen(GstPad *pad, GstPadProbeInfo *info, gpointer data);
    static GstFlowReturn OnNewSample(GstAppSink *sink, gpointer data);
    void Deliver(VideoFrame frame);
    void OfferJpeg(GstRef<GstSample> sample, qint64 arrivedMs);
    qint64 NoteArrival();

    // Where frames are shown: never told, nowhere, or at a size.
    static constexpr quint64 kNeverTold = ~quint64(0);
    static constexpr quint64 kNotShown = 0;

    StreamHealth &health_;
    FrameSlot frames_;
    std::atomic<quint64> displaySize_{kNeverTold};   // width << 32 | height, or one of the two above
};
