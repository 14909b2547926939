#pragma once
// The file a recording writes into, opened here rather than by the sink so
// that it can be synced while the recording runs: a thread of its own hands
// what was written to the disk about once a second (fdatasync), off the
// streaming threads, so a crash of the machine costs about a second of the
// recording as a crash of the program does.
//
// Threads: made, closed and destroyed on one thread; the sink writes through
// Descriptor() on its streaming thread.

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

class RecordingFile {
public:
    // Creates `path` (or empties the file there). Throws LensoraError with the
    // reason alone ("the file cannot be created: ..."), for the caller's text.
    explicit RecordingFile(const QString &path);
    // Closes as Close(false) does.
    ~RecordingFile();

    RecordingFile(const RecordingFile &) = delete;
    RecordingFile &operator=(const RecordingFile &) = delete;

    int Descriptor() const { return fd_; }

    // From now on the file is synced about once a second.
    void StartSyncing();

    // Stops the syncing, syncs what was written and closes the file. A file
    // this object created goes again when `discard` is set (a recording that
    // did not start) or when nothing was written into it. Later calls do
    // nothing.
    void Close(bool discard);

private:
    void SyncUntilStopped();

    const QString path_;
    int fd_ = -1;
    bool created_ = false;   // a regular file that did not exist before
    std::thread syncer_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;  // guarded by mutex_
};
