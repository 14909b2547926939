#include "platform/capture/BoundedStart.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Shared by the waiting thread and the start's, which may outlive the wait.
struct Pending {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;                  // guarded by mutex
    bool started = false;               // guarded by mutex
    std::function<void()> afterGivingUp;   // guarded by mutex
};

}  // namespace

BoundedStart::Outcome BoundedStart::Run(std::function<bool()> start, GiveUp giveUp, int boundMs) {
    auto pending = std::make_shared<Pending>();
    std::thread([pending, start = std::move(start)] {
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

    const QDeadlineTimer deadline(boundMs);
    std::unique_lock lock(pending->mutex);
    while (!pending->done && !deadline.hasExpired()) {
        pending->changed.wait_for(lock, std::chrono::milliseconds(10));
        if (pending->done) break;
        lock.unlock();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        lock.lock();
    }
    if (pending->done) return pending->started ? Outcome::Started : Outcome::Failed;
    // Under the lock: the start cannot come back before it knows what to end.
    if (giveUp) pending->afterGivingUp = giveUp();
    return Outcome::GaveUp;
}
