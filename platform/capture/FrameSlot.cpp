#include "platform/capture/FrameSlot.h"

#include <QMutexLocker>
#include <utility>

FrameSlot::FrameSlot(std::function<void()> requestCollect)
    : requestCollect_(std::move(requestCollect)) {}

void FrameSlot::Offer(VideoFrame frame) {
    Keep(std::move(frame));
    if (!collectRequested_.exchange(true)) requestCollect_();
}

void FrameSlot::Keep(VideoFrame frame) {
    VideoFrame replaced;  // released after the lock (declared first): that unmaps a buffer
    QMutexLocker lock(&mutex_);
    replaced = std::exchange(newest_, std::move(frame));
}

void FrameSlot::AskToCollect() {
    if (Newest().isNull()) return;
    if (!collectRequested_.exchange(true)) requestCollect_();
}

VideoFrame FrameSlot::Collect() {
    // Re-armed before reading, so a frame offered from now on asks again.
    collectRequested_ = false;
    QMutexLocker lock(&mutex_);
    return newest_;
}

VideoFrame FrameSlot::Newest() const {
    QMutexLocker lock(&mutex_);
    return newest_;
}
