#pragma once
// The capture platform: the system's video input devices, their formats, and
// one live stream whose frames reach the GUI thread.
//
// One back end per system implements CaptureBackend (gst/ on GStreamer);
// nothing above this header knows which. The main window owns one back end
// for its whole life.
//
// Threads: every member is called on the GUI thread only. The back end streams
// on threads of its own, which never call the handlers below and never touch a
// widget; frames and errors reach the GUI thread by queued calls.

#include "platform/VideoFrame.h"
#include "platform/capture/CameraControls.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// One format a device offers: one per (sub type, width, height), at the highest
// frame rate the device gives for it.
struct VideoFormat {
    QString subType;             // "YUY2", "MJPG", "I420", "NV12", "RGB24", "Y800", ...
    int width = 0;               // the source size, in pixels
    int height = 0;
    int bitCount = 0;            // bits per pixel ("16 bits")
    bool interlaced = false;     // described as VideoInfo2, else VideoInfo
    int frameRateNumerator = 0;  // highest frame rate, a fraction
    int frameRateDenominator = 1;

    bool operator==(const VideoFormat &) const = default;
};

// The format a start without a chosen format takes: the largest size among
// the formats that reach at least 15 fps (when none does, the fastest), the
// device's order breaking ties. -1 for no format.
int DefaultFormatIndex(const std::vector<VideoFormat> &formats);

// The format's identity as stored in profiles, e.g.
// "Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits".
QString FormatDescription(const VideoFormat &format);

// The error of a device that went away since the list was read.
QString DeviceGoneText(const QString &deviceName);

struct CaptureDevice {
    QString name;                      // display name; twins may share it
    std::vector<VideoFormat> formats;  // in the device's order
    // What tells the device from others of its name and stays the same when
    // it comes back and across restarts; empty where none is known. By
    // preference: PipeWire's node name, else its object path (never its
    // object serial, which changes whenever the camera's service restarts);
    // for a v4l2 node its /dev/v4l/by-path link (the USB port: twin cameras
    // without a serial number share one by-id link), else its by-id link,
    // else its bus path; else the device's own path (our virtual cameras:
    // "testcam:<index>").
    QString stableId;
};

// How row 1 names a device. A plain name picks every device of that name
// (letter case included; of several, the last listed is chosen), as stored
// profiles always did. Where several listed devices share the name, a choice
// is written as the name, " @ " and the device's stable id, e.g.
// "USB Microscope @ pci-0000:00:14.0-usb-0:2:1.0-video-index0", which picks
// that device alone. A device without a stable id is always named plainly.
inline constexpr char16_t kDeviceIdSeparator[] = u" @ ";
// The text that picks device `index` of `devices`: its name, qualified when
// another listed device carries the same name.
QString DeviceChoiceText(const std::vector<CaptureDevice> &devices, std::size_t index);
// Whether row 1's text `choice` picks `device` (plainly or qualified).
bool DeviceMatchesChoice(const CaptureDevice &device, const QString &choice);

// Called on the GUI thread with the newest frame: the source size, unflipped,
// in the camera's own pixel format. Every frame the back end hands out lives
// in memory that stays valid as long as a copy of the frame exists, whatever
// the source does meanwhile: a frame in plain system memory shares the
// stream's buffer (no copy; the buffer is released with the last copy), and
// any other memory (a source that takes its buffers back, such as pipewiresrc
// when its node goes away, DMA-buf, pools of other allocators) is copied into
// system memory as the frame arrives. Keep frames as long as needed.
using FrameHandler = std::function<void(const VideoFrame &frame)>;

// Called on the GUI thread, once per stream, when a running stream fails: an
// error of the stream (a format the device refused), its device gone from the
// system's list ("The camera "X" was disconnected.", also when the source
// itself says nothing), or no frame for 5 s after it had delivered some (a
// stalled camera). The stream is already
// stopped and its device released when this runs. It must not throw: it runs
// from the event loop, so it reports through the general error handler itself.
using StreamErrorHandler = std::function<void(const QString &text)>;

// A recording's news, called on the GUI thread: `started` once, when its
// first frame has entered it (the file's time 0); `failed` at most once, when
// an error of the recording (the file cannot be written, the disk is full,
// the encoder fails) has ended it. The recording is already over and its
// file closed when `failed` runs, with what was written kept; the stream goes
// on. Neither runs after StopRecording or Stop, nor after a recording that
// failed to start. They must not throw.
struct RecordingHandlers {
    std::function<void()> started;
    std::function<void(const QString &text)> failed;
};

class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;

    // Re-reads the system's video input devices, without opening any of them
    // (the watched list: devices added and removed since are known at once):
    // the formats are those the system reports for each device that can be
    // shown; a device with none is not listed. A running
    // stream goes on; device indexes given later refer to this reading. Not
    // to be called while a Start is awaited (from an event it handles).
    // Throws LensoraError when the system cannot list its devices.
    virtual void RefreshDevices() = 0;

    // The devices as last read, in the system's order; empty before the first
    // RefreshDevices. The reference stays valid until the next RefreshDevices.
    virtual const std::vector<CaptureDevice> &Devices() const = 0;

    // Opens device `deviceIndex` of the last reading, fixes its format
    // `formatIndex` (an index into its `formats`; -1 takes the device's
    // DefaultFormatIndex) and
    // runs the stream. A running stream is stopped first. Returns once the
    // device is open; frames follow through the frame handler. The device's
    // start runs off the GUI thread; every event, input included, is handled
    // while it lasts, at most 5 s. A Stop or Start called from one of them
    // ends the wait at once: this Start then returns without a stream of its
    // own (stopped, or running the other Start's stream).
    // Throws LensoraError, and leaves the back end stopped, when no device is
    // chosen (index outside the list), the format does not exist, the device
    // went away since the list was read, it cannot be opened, or it did not
    // start within the 5 s. A failure after this returns goes to the stream
    // error handler instead.
    virtual void Start(int deviceIndex, int formatIndex) = 0;

    // Stops the stream and releases the device; frames and errors of the old
    // stream that have not been delivered yet are dropped. A recording is
    // stopped first as by StopRecording. A start still awaited (Stop called
    // from an event that Start handles) ends at once. Nothing happens when
    // stopped. Never throws.
    virtual void Stop() = 0;

    virtual bool IsRunning() const = 0;

    // The size at which the window shows frames now (the picture's size, not
    // the visible part of it); empty while nothing is shown (the window
    // minimized or hidden). A back end may prepare frames for that size, such
    // as decoding compressed frames no larger than needed; frames keep their
    // full size and convert at any size. While nothing is shown the frame
    // handler is not called (the newest frame is still kept for NewestFrame),
    // and the newest frame is handed over as soon as a size is set again.
    // Until the first call, frames are prepared whole and all handed over.
    virtual void SetDisplaySize(QSize size) = 0;

    // Records the running stream into a Matroska file at `path` (replaced if
    // it exists): compressed formats (MJPEG) as the camera sends them, raw
    // formats encoded to H.264 on threads of the stream, never on the GUI
    // thread; frame times are the camera's, from 0. Returns once the file is
    // open; the handlers tell what follows. A stream that has only just
    // started is given up to 1 s to fix its format. Throws LensoraError,
    // writing nothing, when no stream runs, a recording runs already, an element is
    // missing, the format cannot be recorded or the file cannot be opened.
    virtual void StartRecording(const QString &path, RecordingHandlers handlers) = 0;

    // Ends the recording so that its file is complete and playable: the
    // frames up to now, then the file's end, written and closed. Blocks the
    // GUI thread until then, at most 3 s (without frames held back by the
    // encoder this takes milliseconds); after that the file keeps what was
    // written. The stream goes on. Nothing happens when not recording. Never
    // throws.
    virtual void StopRecording() = 0;

    // From a successful StartRecording until StopRecording, Stop, or a
    // failure of the recording.
    virtual bool IsRecording() const = 0;

    // `changed` is called on the GUI thread, at most once per batch of
    // news, after devices were added to or removed from the system's list
    // (a camera plugged in or out, a PipeWire node that came or went). The
    // next RefreshDevices reads the list as it is then. The system's list
    // is watched from the back end's creation to the process's end. A back
    // end whose list never changes ignores it.
    virtual void SetDevicesChangedHandler(std::function<void()> changed) { (void)changed; }

    // The newest frame of the running stream, of the source size, unflipped,
    // as the frame handler gets frames: every call until the next frame gives
    // the same frame (equal cacheKey), whose ToImage() is converted once. A
    // null frame when stopped or before the first frame. Reads the newest
    // frame even while the GUI thread is busy and frame deliveries wait.
    virtual VideoFrame NewestFrame() const = 0;

    // The controls of device `deviceIndex` of the last reading, on a handle
    // of their own (a running stream goes on). A device whose system offers
    // no controls gives a CameraControls without any (NoCameraControls).
    // Throws LensoraError when no such device is listed or its controls
    // cannot be opened or read.
    virtual std::unique_ptr<CameraControls> OpenControls(int deviceIndex);

    // The newest frame as a new picture in 24-bit RGB (QImage::Format_RGB888),
    // as a sample grabber gives it; null as above.
    QImage GrabFrameRgb24() const {
        const QImage newest = NewestFrame().ToImage();
        return newest.isNull() ? QImage() : newest.convertToFormat(QImage::Format_RGB888);
    }
};

// The back end of this system; call after the QApplication exists (queued
// calls need its event loop). The handlers are called as described above and
// must stay callable for the back end's life. Throws LensoraError when the
// media framework cannot be started.
std::unique_ptr<CaptureBackend> CreateCaptureBackend(FrameHandler onFrame,
                                                     StreamErrorHandler onStreamError);
