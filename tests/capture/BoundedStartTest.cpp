// A start on a thread of its own within a bound: its outcome, events handled
// while it is awaited, and a start that does not come back in time, or whose
// wait an event cancels, given up and ended on its own thread once it does.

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

// Runs `call` once after `ms` on the GUI thread, unless `timer` is gone first.
void After(QTimer &timer, int ms, std::function<void()> call) {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, std::move(call));
    timer.start(ms);
}

TEST(BoundedStart, GivesTheStartsOutcomeAndHandlesEventsMeanwhile) {
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        bool handled = false;
        QTimer event;
        After(event, 0, [&] { handled = true; });
        std::thread::id startThread;
        bool gaveUp = false;
        BoundedStart start;
        const BoundedStart::Outcome outcome = start.Run(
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

// Past the bound, or cancelled by an event handled meanwhile (as F2 stops a
// start): given up at once, on the waiting thread, and what was started
// ended on the start's thread when the start comes back.
TEST(BoundedStart, AStartGivenUpIsEndedOnItsOwnThread) {
    struct Case {
        const char *name;
        int cancelAfterMs;   // -1: not cancelled
        BoundedStart::Outcome outcome;
    };
    const Case cases[] = {
        {"past the bound", -1, BoundedStart::Outcome::TimedOut},
        {"cancelled", 50, BoundedStart::Outcome::Cancelled},
    };
    constexpr int kBoundMs = 300;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto gate = std::make_shared<Gate>();
        auto ended = std::make_shared<std::atomic<bool>>(false);
        auto endedOnWaitingThread = std::make_shared<std::atomic<bool>>(false);
        const std::thread::id waiting = std::this_thread::get_id();
        int gaveUp = 0;
        BoundedStart start;
        QTimer cancel;
        if (c.cancelAfterMs >= 0) After(cancel, c.cancelAfterMs, [&] { start.Cancel(); });
        QElapsedTimer waited;
        waited.start();
        const BoundedStart::Outcome outcome = start.Run(
            [gate] {
                gate->Wait();
                return true;
            },
            [&]() -> std::function<void()> {
                ++gaveUp;
                EXPECT_EQ(std::this_thread::get_id(), waiting);
                return [=] {
                    *endedOnWaitingThread = std::this_thread::get_id() == waiting;
                    *ended = true;
                };
            },
            kBoundMs);
        EXPECT_EQ(outcome, c.outcome);
        if (c.cancelAfterMs < 0) {
            EXPECT_GE(waited.elapsed(), kBoundMs);
        } else {
            EXPECT_LT(waited.elapsed(), kBoundMs) << "the wait went on after it was cancelled";
        }
        EXPECT_EQ(gaveUp, 1);
        EXPECT_FALSE(*ended) << "ended before the start came back";
        gate->Open();
        ASSERT_TRUE(WaitUntil([&] { return ended->load(); }));
        EXPECT_FALSE(*endedOnWaitingThread);
    }
}

// Cancelled by an event during which the start came back: what it started
// is ended all the same, and the outcome is the cancel.
TEST(BoundedStart, ACancelAfterTheStartCameBackStillEndsIt) {
    BoundedStart start;
    auto gate = std::make_shared<Gate>();
    auto came = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    QTimer cancel;
    After(cancel, 20, [&] {
        gate->Open();
        const QDeadlineTimer until(5000);
        while (!*came && !until.hasExpired()) std::this_thread::yield();
        start.Cancel();
    });
    const BoundedStart::Outcome outcome = start.Run(
        [gate, came] {
            gate->Wait();
            *came = true;
            return true;
        },
        [&]() -> std::function<void()> { return [ended] { *ended = true; }; }, 5000);
    EXPECT_EQ(outcome, BoundedStart::Outcome::Cancelled);
    EXPECT_TRUE(WaitUntil([&] { return ended->load(); }));
}

}  // namespace
