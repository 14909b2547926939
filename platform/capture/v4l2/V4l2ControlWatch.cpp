/*
 * Collects control events on a thread of its own and hands them over in batches. Run sleeps in
 * poll until the node has events or the destructor writes to the eventfd; Gather empties the
 * node's queue, and Note merges each event into one pending entry per control. The first note
 * after a TakeChanges calls `wake`, later ones only add to the batch. The mutex guards what the
 * thread and the taker share: the pending changes, the gone mark and the woken mark.
 */
#include "platform/capture/v4l2/V4l2ControlWatch.h"

#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

V4l2ControlWatch::V4l2ControlWatch(const V4l2Node &node, const std::vector<quint32> &ids,
                                   std::function<void()> wake)
    : node_(node), wake_(std::move(wake)) {
    bool subscribed = false;
    for (quint32 id : ids) {
        v4l2_event_subscription subscription{};
        subscription.type = V4L2_EVENT_CTRL;
        subscription.id = id;
        // One accepted id is enough to start the thread; a control that the driver refuses just
        // sends no events. Feedback is not asked for, so writes through this same handle are not
        // reported back to it.
        if (node_.Call(VIDIOC_SUBSCRIBE_EVENT, &subscription) == 0) subscribed = true;
    }
    // A driver without control events: values are read when the window asks.
    if (!subscribed) return;
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    if (stopFd_ < 0) return;
    thread_ = std::thread([this] { Run(); });
}

V4l2ControlWatch::~V4l2ControlWatch() {
    if (thread_.joinable()) {
        const quint64 one = 1;
        // The eventfd stays readable once written, so the thread sees the stop even if it was not
        // in poll at this moment. The join must come before the close, as the thread still polls
        // the descriptor.
        [[maybe_unused]] const ssize_t written = write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    if (stopFd_ >= 0) close(stopFd_);
}

V4l2ControlWatch::Changes V4l2ControlWatch::TakeChanges() {
    std::lock_guard lock(mutex_);
    Changes changes;
    for (auto &[id, change] : pending_) changes.controls.push_back(change);
    pending_.clear();
    // Unlike the pending changes this is not reset: once the node is gone, each later call says so
    // again.
    changes.gone = gone_;
    // Cleared under the same lock that empties the batch, so a change noted right after it causes
    // a new wake and is not left lying.
    woken_ = false;
    return changes;
}

void V4l2ControlWatch::Run() {
    for (;;) {
        pollfd fds[2] = {{node_.Fd(), POLLPRI, 0}, {stopFd_, POLLIN, 0}};
        const int ready = poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        // The stop is looked at before the node, so a steady flow of events cannot delay the end.
        if (ready < 0 || (fds[1].revents & POLLIN)) return;
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            // Not streaming on this handle can also read as an error on some
            // drivers: only a node that no longer answers is gone.
            v4l2_capability capability{};
            if (node_.Call(VIDIOC_QUERYCAP, &capability) != 0) {
                Note({}, true);
                return;
            }
            if (!(fds[0].revents & POLLPRI) && poll(&fds[1], 1, 100) != 0) return;  // no busy loop
            continue;
        }
        if (fds[0].revents & POLLPRI) Gather();
    }
}

void V4l2ControlWatch::Gather() {
    for (;;) {
        v4l2_event event{};
        const int error = node_.Call(VIDIOC_DQEVENT, &event);
        // An empty queue also ends the loop as an error. This needs a handle opened non-blocking;
        // on a blocking one the call would wait here, where the stop is not seen.
        if (error != 0) {
            if (error == ENODEV) Note({}, true);
            return;
        }
        if (event.type != V4L2_EVENT_CTRL) continue;
        Change change;
        change.id = event.id;
        change.valueChanged = (event.u.ctrl.changes & V4L2_EVENT_CTRL_CH_VALUE) != 0;
        change.flagsChanged = (event.u.ctrl.changes & V4L2_EVENT_CTRL_CH_FLAGS) != 0;
        change.rangeChanged = (event.u.ctrl.changes & V4L2_EVENT_CTRL_CH_RANGE) != 0;
        change.value = event.u.ctrl.type == V4L2_CTRL_TYPE_INTEGER64 ? event.u.ctrl.value64 : event.u.ctrl.value;
        change.flags = event.u.ctrl.flags;
        change.minimum = event.u.ctrl.minimum;
        change.maximum = event.u.ctrl.maximum;
        change.step = event.u.ctrl.step;
        change.defaultValue = event.u.ctrl.default_value;
        Note(change, false);
    }
}

void V4l2ControlWatch::Note(const Change &change, bool gone) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (gone) {
            gone_ = true;
        } else {
            Change &kept = pending_[change.id];
            // Later news of the same control wins; what each one changed adds up.
            const Change before = kept;
            // Example: an event sets the value to 10, the next one reports only new flags. The
            // kept entry then has the second event's fields and both valueChanged and flagsChanged
            // set.
            kept = change;
            kept.valueChanged |= before.valueChanged;
            kept.flagsChanged |= before.flagsChanged;
            kept.rangeChanged |= before.rangeChanged;
        }
        wake = !woken_;
        woken_ = true;
    }
    // Called after the lock is released: the mutex is not recursive, so a `wake` that reached
    // TakeChanges while it was held would deadlock.
    if (wake) wake_();
}
