// Cameras that come and go, at length: a camera on a loose cable, gone and
// back every second for a minute, and the opt-in flapping camera. The view
// must end up streaming, and the process must hold no more file descriptors
// (each pipeline's bus holds some) or threads than after the camera's first
// return.

#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "capture/CaptureTestSupport.h"
#include "drills/ResourceMeter.h"
#include "support/TestCams.h"
#include "support/WindowsFixture.h"
#include "video/VideoWindow.h"

#include <QDir>
#include <QElapsedTimer>

#include <iostream>

namespace {

const QString kYuy2Vga = QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits");

int Entries(const char *folder) {
    return static_cast<int>(QDir(QString::fromLatin1(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}
int OpenDescriptors() { return Entries("/proc/self/fd"); }
int Threads() { return Entries("/proc/self/task"); }

bool Streaming() { return fMain->CaptureGraph->IsRunning() && !fMain->VideoWindow->Frame().isNull(); }

class CameraComingAndGoing : public ShownWindowsFixture {
protected:
    static void Apply(const QString &camera) {
        SetParamText(Row::Device, camera);
        SetParamText(Row::Format, kYuy2Vga);
        SetParamInt(Row::AutoStart, 1);
        fMain->acRefreshExecute();
        fMain->ApplyParameters();
    }
    static void RunUntil(const QElapsedTimer &clock, qint64 ms) {
        WaitUntil([&] { return clock.elapsed() >= ms; }, static_cast<int>(ms - clock.elapsed()) + 1000);
    }
};

TEST_F(CameraComingAndGoing, EverySecondForAMinuteEndsStreamingWithNothingLeaked) {
    TestCamsFile control;
    Apply(QStringLiteral("Virtual Camera 1"));
    ASSERT_TRUE(WaitUntil(Streaming));
    // Once gone and back first: what a return makes once (pools, caches)
    // is not a leak.
    control.Write(QStringLiteral("-camera-1"));
    ASSERT_TRUE(WaitUntil([] { return fMain->WaitingForCamera(); }));
    control.Write(QString());
    ASSERT_TRUE(WaitUntil(Streaming));
    const int descriptorsBefore = OpenDescriptors();
    const int threadsBefore = Threads();
    const ResourceMeter meter;

    constexpr int kSeconds = 60;
    int returns = 0;   // seconds present in which the view streamed again
    QElapsedTimer clock;
    clock.start();
    for (int second = 0; second < kSeconds; ++second) {
        const bool gone = second % 2 == 0;
        if (gone && second > 0 && Streaming()) ++returns;
        control.Write(gone ? QStringLiteral("-camera-1") : QString());
        RunUntil(clock, (second + 1) * 1000LL);
    }
    ASSERT_TRUE(WaitUntil(Streaming, 2000)) << "not streaming at the end";
    EXPECT_FALSE(fMain->WaitingForCamera());
    // Threads a pool no longer needs end within its idle time (15 s).
    const bool settled =
        WaitUntil([&] { return OpenDescriptors() <= descriptorsBefore && Threads() <= threadsBefore; }, 20000);
    std::cout << "[ measured ] " << kSeconds / 2 << " returns, streaming again after " << returns
              << "; descriptors " << descriptorsBefore << " -> " << OpenDescriptors() << ", threads " << threadsBefore
              << " -> " << Threads() << "; " << meter.Summary(QStringLiteral("the minute")).toStdString() << std::endl;
    EXPECT_TRUE(settled) << "descriptors or threads leaked";
    // Each return streams within its second, but for a rare slow one.
    EXPECT_GE(returns, kSeconds / 2 - 1 - 3);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// The opt-in camera that goes and comes by itself, again and again.
TEST_F(CameraComingAndGoing, TheFlappingCameraIsFollowedTwice) {
    SetTestCams("flapping");
    Apply(QStringLiteral("Flapping Camera"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(WaitUntil(Streaming, 8000)) << "not streaming";
        ASSERT_TRUE(WaitUntil([] { return fMain->WaitingForCamera(); }, 5000)) << "not waiting";
        EXPECT_FALSE(fMain->CaptureGraph->IsRunning());
    }
    ASSERT_TRUE(WaitUntil(Streaming, 5000)) << "not back";
    EXPECT_EQ(fMain->VideoWindow->Frame().size(), QSize(640, 480));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

}  // namespace
