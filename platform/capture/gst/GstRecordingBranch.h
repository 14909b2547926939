#pragma once
// A recording of a running stream: a bin hung on a request pad of the
// stream's tee while it records,
//   queue ! matroskamux ! fdsink                                (image/jpeg)
//   queue ! videoconvert ! capsfilter ! x264enc ! matroskamux ! fdsink (raw)
// so compressed frames are written as the camera sent them and raw ones are
// encoded in the branch's own thread. Frame times are the camera's (running
// time), moved to start at 0. The file is a RecordingFile: synced while it
// is written, and gone again when the recording did not start or wrote
// nothing.
//
// Threads: made, finished and destroyed on the GUI thread. The streaming
// threads call NoteError (through the stream's bus handler) and the
// `onFirstFrame` given at construction, which must post a queued call.

#include "platform/capture/RecordingFile.h"
#include "platform/capture/gst/GstHandle.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class GstRecordingBranch {
public:
    // Builds the branch for frames of `caps` writing `path`. Throws
    // LensoraError when an element is missing or the format cannot be
    // recorded. `onFirstFrame` runs once, on a streaming thread, when the
    // first frame enters the branch.
    GstRecordingBranch(GstElement *pipeline, GstElement *tee, GstCaps *caps, const QString &path,
                       std::function<void()> onFirstFrame);
    // Opens the file, adds the branch to the pipeline and links it to a new
    // pad of the tee. Throws LensoraError, leaving the pipeline as it was and
    // no file, when the file cannot be opened or the branch not started (the
    // error the branch posted meanwhile, which the stream's bus handler
    // passes to NoteError, is the reason given).
    void Start();
    ~GstRecordingBranch() { Remove(); }

    GstRecordingBranch(const GstRecordingBranch &) = delete;
    GstRecordingBranch &operator=(const GstRecordingBranch &) = delete;

    // Cuts the branch off the tee between two frames, sends the end of stream
    // into it alone and waits until the file's end is written, at most
    // `timeoutMs` (blocking: the branch needs nothing of the GUI thread, and
    // its encoder has no frames in waiting). True when the file is complete.
    bool Finish(int timeoutMs);

    // Takes the branch out of the pipeline as it is (after its failure) and
    // closes the file: what was written stays, without the file's closing
    // index. Finish ends with this too; later calls do nothing.
    void Remove();

    // Whether a bus message from `source` comes from this branch.
    bool Contains(GstObject *source) const;
    // Any thread: an element of the branch failed with `reason`. From now on
    // no frame enters the branch, so its error never flows back into the tee
    // and the live view. Returns false for every error after the first.
    bool NoteError(const QString &reason);
    QString ErrorReason() const;

    const QString &Path() const { return path_; }

private:
    void Build(GstCaps *caps);
    // A start that failed: out of the pipeline, and no file.
    void Abandon();
    static GstPadProbeReturn OnTeeData(GstPad *, GstPadProbeInfo *info, gpointer data);
    static GstPadProbeReturn OnFirstFrame(GstPad *, GstPadProbeInfo *, gpointer data);
    static GstPadProbeReturn OnFileEvent(GstPad *, GstPadProbeInfo *info, gpointer data);
    static GstPadProbeReturn OnTeeIdle(GstPad *, GstPadProbeInfo *, gpointer data);

    const QString path_;
    const std::function<void()> onFirstFrame_;
    GstRef<GstElement> pipeline_;
    GstRef<GstElement> tee_;
    GstRef<GstElement> bin_;
    GstRef<GstPad> teePad_;     // the tee's request pad, while linked
    GstRef<GstPad> binSink_;    // the bin's ghost sink pad
    GstRef<GstElement> fileSink_;
    std::unique_ptr<RecordingFile> file_;   // from Start on
    bool inPipeline_ = false;
    std::atomic<bool> failed_{false};

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool unlinked_ = false;     // guarded by mutex_: cut off the tee
    bool endWritten_ = false;   // guarded by mutex_: the end of stream reached the file
    QString errorReason_;       // guarded by mutex_
};
