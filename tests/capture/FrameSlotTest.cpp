// The newest-frame slot between the streaming thread and the GUI thread.

#include "platform/capture/FrameSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A 1x1 frame that carries `n` in its pixel.
VideoFrame NumberedFrame(int n) {
    QImage frame(1, 1, QImage::Format_RGB32);
    frame.setPixel(0, 0, static_cast<QRgb>(n));
    return VideoFrame(frame);
}

int NumberOf(const VideoFrame &frame) { return static_cast<int>(frame.ToImage().pixel(0, 0) & 0xffffff); }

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

}  // namespace
