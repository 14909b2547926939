#pragma once
// The newest frame of a stream, passed from the streaming thread to the GUI
// thread without a queue: a new frame replaces the one not yet collected, and
// the GUI thread is asked to collect at most once until it does. The one
// store of a stream's newest frame, whether it is shown or not.

#include "platform/VideoFrame.h"

#include <QMutex>

#include <atomic>
#include <functional>

class FrameSlot {
public:
    // `requestCollect` runs on the streaming thread when the slot holds a frame
    // that the GUI thread has not been asked for; it must arrange one Collect()
    // there (a queued call).
    explicit FrameSlot(std::function<void()> requestCollect);

    // Streaming thread: keeps `frame` as the newest and asks for a collect.
    void Offer(VideoFrame frame);
    // Streaming thread: keeps `frame` as the newest without asking (nobody
    // looks at the frames now; snapshots still take the newest).
    void Keep(VideoFrame frame);
    // Streaming thread: keeps a frame as it came, without asking, and makes
    // it a frame (`make`) only when somebody takes it (nobody looks at the
    // frames now, and most of them are never taken). When `make` gives no
    // frame, the frame before stays the newest.
    void KeepUnmade(std::function<VideoFrame()> make);
    // Any thread: asks for a collect of the newest frame, if there is one.
    void AskToCollect();

    // GUI thread, from the requested call: the newest frame (null when none),
    // and later frames may ask again.
    VideoFrame Collect();

    // Any thread: the newest frame, left in the slot (snapshots).
    VideoFrame Newest() const;

private:
    // Under the lock: the frame kept unmade becomes the newest. Returns the
    // frame it replaced, to be released after the lock.
    VideoFrame MakeKept() const;

    mutable QMutex mutex_;
    mutable VideoFrame newest_;
    mutable std::function<VideoFrame()> unmade_;   // newer than newest_ when set
    std::atomic<bool> collectRequested_{false};
    std::function<void()> requestCollect_;
};
