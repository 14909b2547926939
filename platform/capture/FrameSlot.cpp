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
    // Released after the lock (declared first): that unmaps a buffer.
    VideoFrame replaced;
    std::function<VideoFrame()> older;
    QMutexLocker lock(&mutex_);
    replaced = std::exchange(newest_, std::move(frame));
    older = std::exchange(unmade_, nullptr);
}

void FrameSlot::KeepUnmade(std::function<VideoFrame()> make) {
    std::function<VideoFrame()> replaced;   // released after the lock
    QMutexLocker lock(&mutex_);
    replaced = std::exchange(unmade_, std::move(make));
}

VideoFrame FrameSlot::MakeKept() const {
    if (!unmade_) return {};
    VideoFrame made = std::exchange(unmade_, nullptr)();
    return made.isNull() ? VideoFrame() : std::exchange(newest_, std::move(made));
}

void FrameSlot::AskToCollect() {
    if (Newest().isNull()) return;
    if (!collectRequested_.exchange(true)) requestCollect_();
}

VideoFrame FrameSlot::Collect() {
    // Re-armed before reading, so a frame offered from now on asks again.
    collectRequested_ = false;
    VideoFrame replaced;   // released after the lock
    QMutexLocker lock(&mutex_);
    replaced = MakeKept();
    return newest_;
}

VideoFrame FrameSlot::Newest() const {
    VideoFrame replaced;   // released after the lock
    QMutexLocker lock(&mutex_);
    replaced = MakeKept();
    return newest_;
}
