// The newest-frame slot between the streaming thread and the GUI thread.

#include "platform/capture/FrameSlot.h"

#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A 1x1 frame that carries `n` in its pixel.
VideoFrame NumberedFrame(int n) {
    QImage frame(1, 1, QImage::Format_RGB32);
    frame.setPixel(0, 0, static_cast<QRgb>(n));
    return VideoFrame(frame);
}

int NumberOf(const VideoFrame &frame) { return static_cast<int>(frame.ToImage().pixel(0, 0) & 0xffffff); }

// A frame whose every pixel carries `n`: a frame put together from two offers
// shows two numbers.
VideoFrame FilledFrame(int n) {
    QImage frame(8, 8, QImage::Format_RGB32);
    frame.fill(static_cast<QRgb>(n));
    return VideoFrame(frame);
}

// The one number all pixels of `frame` carry, or -1 when they differ.
int WholeNumberOf(const VideoFrame &frame) {
    const QImage image = frame.ToImage();
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first) return -1;
    return static_cast<int>(first & 0xffffff);
}

TEST(FrameSlot, AsksOnceUntilCollectedAndHandsTheNewest) {
    int requests = 0;
    FrameSlot slot([&] { ++requests; });
    EXPECT_TRUE(slot.Newest().isNull());
    for (int n = 1; n <= 5; ++n) slot.Offer(NumberedFrame(n));
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(NumberOf(slot.Collect()), 5);

    // Collected: the next frame asks again, once.
    slot.Offer(NumberedFrame(6));
    slot.Offer(NumberedFrame(7));
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(NumberOf(slot.Collect()), 7);
    // The frame stays for snapshots after it was shown.
    EXPECT_EQ(NumberOf(slot.Newest()), 7);
}

// Frames kept unmade (nobody looks) are made only when taken, the newest
// only, once; one that makes no frame leaves the frame before it; a frame
// kept or offered after one kept unmade replaces it unmade.
TEST(FrameSlot, AFrameKeptUnmadeIsMadeOnceWhenTakenAndOnlyTheNewest) {
    int requests = 0;
    int made = 0;
    FrameSlot slot([&] { ++requests; });
    const auto unmade = [&](int n) {
        return [&made, n] {
            ++made;
            return n < 0 ? VideoFrame() : NumberedFrame(n);
        };
    };
    slot.Keep(NumberedFrame(1));
    for (int n = 2; n <= 4; ++n) slot.KeepUnmade(unmade(n));
    EXPECT_EQ(made, 0);
    EXPECT_EQ(requests, 0) << "a frame kept unmade asked for a collect";
    EXPECT_EQ(NumberOf(slot.Newest()), 4);
    EXPECT_EQ(NumberOf(slot.Newest()), 4);
    EXPECT_EQ(made, 1);

    slot.KeepUnmade(unmade(-1));   // no picture in it
    EXPECT_EQ(NumberOf(slot.Newest()), 4);
    EXPECT_EQ(made, 2);

    slot.KeepUnmade(unmade(5));
    slot.Offer(NumberedFrame(6));
    EXPECT_EQ(NumberOf(slot.Collect()), 6);
    EXPECT_EQ(made, 2) << "a frame older than the newest was made";

    // Shown again: the frame kept unmade is made for the collect.
    slot.KeepUnmade(unmade(7));
    slot.AskToCollect();
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(NumberOf(slot.Collect()), 7);
    EXPECT_EQ(made, 3);
}

TEST(FrameSlot, AStreamingThreadFloodsNoQueue) {
    std::atomic<int> requests{0};
    FrameSlot slot([&] { ++requests; });
    std::thread streaming([&] {
        for (int n = 1; n <= 1000; ++n) slot.Offer(NumberedFrame(n));
    });
    streaming.join();
    EXPECT_EQ(requests.load(), 1);
    EXPECT_EQ(NumberOf(slot.Collect()), 1000);
}

// The streaming thread offers while the GUI thread collects, as in a live
// view: in bursts of one to forty frames, each burst's last frame then waiting
// (bounded) to be shown, as a camera that pauses. Every collect gives a whole
// frame at least as new as the offer that asked for it; a request lost between
// a collect and the next offer leaves a burst's last frame unseen.
TEST(FrameSlot, CollectsWhileTheStreamingThreadOffers) {
    constexpr int kBursts = 3000;
    constexpr int kLongestBurst = 40;
    std::atomic<int> offered{0};   // the number of the frame being offered
    std::atomic<int> askedFor{0};  // the offer that asked for a collect, 0 when none is pending
    std::atomic<int> shown{0};     // the newest number collected
    std::atomic<int> unseen{0};    // a burst's last frame that was never collected
    std::atomic<bool> done{false};
    FrameSlot slot([&] { askedFor = offered.load(); });
    // Made beforehand, so that offers follow each other as fast as they can.
    std::vector<VideoFrame> frames{VideoFrame()};
    for (int burst = 0; burst < kBursts; ++burst)
        for (int i = 0; i <= burst % kLongestBurst; ++i) frames.push_back(FilledFrame(static_cast<int>(frames.size())));
    std::thread streaming([&] {
        int n = 0;
        for (int burst = 0; burst < kBursts; ++burst) {
            for (int i = 0; i <= burst % kLongestBurst; ++i) {
                offered = ++n;
                slot.Offer(std::move(frames[static_cast<size_t>(n)]));
            }
            const QDeadlineTimer deadline(5000);
            while (shown.load() < n && !deadline.hasExpired()) std::this_thread::yield();
            if (shown.load() < n) {
                unseen = n;
                break;
            }
        }
        done = true;
    });

    int collects = 0;
    int stale = 0;
    int torn = 0;
    int backwards = 0;
    // Collects while requests come; once the streaming thread is done, a
    // request still pending is served and nothing else is asked for.
    for (;;) {
        const bool finished = done.load();
        const int asker = askedFor.exchange(0);
        if (asker == 0) {
            if (finished) break;
            std::this_thread::yield();
            continue;
        }
        const int number = WholeNumberOf(slot.Collect());
        ++collects;
        torn += number < 0;
        stale += number >= 0 && number < asker;
        backwards += number >= 0 && number < shown.load();
        if (number > shown.load()) shown = number;
    }
    streaming.join();
    EXPECT_EQ(unseen.load(), 0) << "frame " << unseen.load() << " was offered last and never asked for";
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_GE(collects, kBursts);
}

}  // namespace
