#include "platform/capture/BoundedStart.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Shared by the waiting thread and the start's, which may outlive the wait.
struct BoundedStart::Pending {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;                     // guarded by mutex
    bool started = false;                  // guarded by mutex
    std::function<void()> afterGivingUp;   // guarded by mutex
};

BoundedStart::BoundedStart() : pending_(std::make_shared<Pending>()) {}

BoundedStart::~BoundedStart() = default;

BoundedStart::Outcome BoundedStart::Run(std::function<bool()> start, GiveUp giveUp, int boundMs) {
    std::thread([pending = pending_, start = std::move(start)] {
        const bool started = start();
        std::function<void()> afterGivingUp;
        {
            std::lock_guard lock(pending->mutex);
            pending->done = true;
            pending->started = started;
            afterGivingUp = std::move(pending->afterGivingUp);
        }
        pending->changed.notify_all();
        if (afterGivingUp) afterGivingUp();   // here, not on the waiting thread: it may block again
    }).detach();

    Pending &pending = *pending_;
    const QDeadlineTimer deadline(boundMs);
    std::unique_lock lock(pending.mutex);
    while (!pending.done && !cancelled_ && !deadline.hasExpired()) {
        pending.changed.wait_for(lock, std::chrono::milliseconds(10));
        if (pending.done) break;
        lock.unlock();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        lock.lock();
    }
    if (!cancelled_ && pending.done) return pending.started ? Outcome::Started : Outcome::Failed;
    const Outcome outcome = cancelled_ ? Outcome::Cancelled : Outcome::TimedOut;
    std::function<void()> afterGivingUp = giveUp ? giveUp() : nullptr;
    if (!pending.done) {
        // Under the lock: the start cannot come back before it knows what to end.
        pending.afterGivingUp = std::move(afterGivingUp);
        return outcome;
    }
    // Cancelled after the start had come back: what it started ends here.
    lock.unlock();
    if (afterGivingUp) afterGivingUp();
    return outcome;
}
