// A start on a thread of its own within a bound: its outcome, events handled
// while it is awaited, and a start that does not come back in time given up
// and ended on its own thread once it does.

#include "platform/capture/BoundedStart.h"

#include "CaptureTestSupport.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A start that waits until the test lets it go.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void Open() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [&] { return open; });
    }
};

TEST(BoundedStart, GivesTheStartsOutcomeAndHandlesEventsMeanwhile) {
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        bool handled = false;
        QTimer::singleShot(0, [&] { handled = true; });
        std::thread::id startThread;
        bool gaveUp = false;
        const BoundedStart::Outcome outcome = BoundedStart::Run(
            [&] {
                startThread = std::this_thread::get_id();
                // Long enough for the waiting thread to look at its events.
                const QDeadlineTimer until(100);
                while (!until.hasExpired()) std::this_thread::yield();
                return succeeds;
            },
            [&]() -> std::function<void()> {
                gaveUp = true;
                return nullptr;
            },
            5000);
        EXPECT_EQ(outcome, succeeds ? BoundedStart::Outcome::Started : BoundedStart::Outcome::Failed);
        EXPECT_NE(startThread, std::this_thread::get_id());
        EXPECT_FALSE(gaveUp);
        EXPECT_TRUE(handled) << "a waiting event was not handled during the start";
    }
}

TEST(BoundedStart, AStartPastTheBoundIsGivenUpAndEndedOnItsOwnThread) {
    auto gate = std::make_shared<Gate>();
    std::atomic<bool> ended{false};
    std::atomic<bool> endedOnWaitingThread{false};
    const std::thread::id waiting = std::this_thread::get_id();
    int gaveUp = 0;
    QElapsedTimer waited;
    waited.start();
    const BoundedStart::Outcome outcome = BoundedStart::Run(
        [gate] {
            gate->Wait();
            return true;
        },
        [&]() -> std::function<void()> {
            ++gaveUp;
            EXPECT_EQ(std::this_thread::get_id(), waiting);
            return [&] {
                endedOnWaitingThread = std::this_thread::get_id() == waiting;
                ended = true;
            };
        },
        200);
    EXPECT_EQ(outcome, BoundedStart::Outcome::GaveUp);
    EXPECT_GE(waited.elapsed(), 200);
    EXPECT_EQ(gaveUp, 1);
    EXPECT_FALSE(ended) << "ended before the start came back";
    gate->Open();
    ASSERT_TRUE(WaitUntil([&] { return ended.load(); }));
    EXPECT_FALSE(endedOnWaitingThread);
}

}  // namespace
