// Interval shooting (--interval=, --count=, --timelapse=): runs on a schedule
// that counts from the first run, runs that fall due during a run skipped and
// reported, Esc ending an interactive session, and the time-lapse file read
// back as a player reads it.

#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "capture/CaptureTestSupport.h"
#include "capture/RecordedFile.h"
#include "support/CloseCounter.h"
#include "support/ScopedRunMode.h"
#include "support/WindowsFixture.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

class IntervalShooting : public RecordingWindowsFixture {
protected:
    QTemporaryDir dir;
    CloseCounter closes;
    // When each run began, in ms of `clock`, seen at every pass of the
    // event loop (a run lets events through as it begins).
    std::vector<qint64> runStarts;
    QElapsedTimer clock;
    QTimer watch;

    void SetUp() override {
        RecordingWindowsFixture::SetUp();
        SetParamText(Row::Device, QStringLiteral("Virtual Camera 1"));
        SetParamText(Row::Format,
                     QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits"));
        SetParamText(Row::FileMask, dir.filePath(QStringLiteral("shot_*")));
        SetParamText(Row::DateTimeFormat, QStringLiteral("HHNNSSZZZ"));
        SetParamInt(Row::CaptureMode, 0);
        fMain->acRefreshExecute();
        fMain->ApplyParameters();
        fMain->show();
        fMain->installEventFilter(&closes);
        fMain->acStartExecute();
        ASSERT_TRUE(WaitUntil([] { return !fMain->CaptureGraph->NewestFrame().isNull(); }));
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [this, running = false]() mutable {
            if (fMain->ShotRunActive() && !running) runStarts.push_back(clock.elapsed());
            running = fMain->ShotRunActive();
        });
    }
    void TearDown() override {
        watch.stop();
        fMain->StopIntervalShooting();
        fMain->removeEventFilter(&closes);
        RecordingWindowsFixture::TearDown();
    }
    void Start(double seconds, int count) {
        fMain->IntervalSeconds = seconds;
        fMain->IntervalCount = count;
        clock.start();
        watch.start();
        fMain->StartIntervalShooting();
    }
    QStringList Files(const QString &filter = QStringLiteral("*.bmp")) const {
        return QDir(dir.path()).entryList({filter}, QDir::Files, QDir::Name);
    }
};

// Five runs a second apart, each on the schedule of the first (no drift),
// then the session ends as a timed run does: the view stopped, the window
// closed.
TEST_F(IntervalShooting, RunsOnTheScheduleOfTheFirstThenEnds) {
    const ScopedRunMode unattended({true, false});
    Start(1.0, 5);
    ASSERT_TRUE(WaitUntil([&] { return closes.count > 0; }, 9000)) << runStarts.size() << " runs";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    ASSERT_EQ(runStarts.size(), 5u);
    for (size_t run = 0; run < runStarts.size(); ++run)
        EXPECT_NEAR(runStarts[run], 1000.0 * static_cast<double>(run), 50) << "run " << run;
    EXPECT_EQ(Files().size(), 5);
    EXPECT_FALSE(fMain->IntervalShootingRuns());
    EXPECT_FALSE(fMain->VideoRunning());
}

// A run that takes longer than the interval: the run that falls due meanwhile
// is skipped and reported, not made up for later; the next keeps its time.
TEST_F(IntervalShooting, ARunDueDuringARunIsSkippedNotStacked) {
    const ScopedRunMode unattended({true, false});
    SetParamInt(Row::ShotDelayMs, 1300);
    Start(1.0, 3);
    ASSERT_TRUE(WaitUntil([&] { return closes.count > 0; }, 9000)) << runStarts.size() << " runs";
    EXPECT_EQ(errors, QStringList{QStringLiteral(
                          "Interval run 2 was skipped: the run before it was still going on at its time.")});
    ASSERT_EQ(runStarts.size(), 2u);
    EXPECT_NEAR(runStarts[1], 2000.0, 50);
    EXPECT_EQ(Files().size(), 2);
}

// With someone at the window the session runs until Esc, and the program
// stays open.
TEST_F(IntervalShooting, EscEndsAnInteractiveSession) {
    fMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fMain));
    Start(0.3, 0);
    ASSERT_TRUE(WaitUntil([&] { return Files().size() >= 2; }, 5000));
    QTest::keyClick(fMain, Qt::Key_Escape);
    EXPECT_FALSE(fMain->IntervalShootingRuns());
    const qsizetype shots = Files().size();
    QTest::qWait(700);
    EXPECT_EQ(Files().size(), shots) << "runs went on after Esc";
    EXPECT_EQ(closes.count, 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// The camera frames of the runs in one Matroska file of JPEG frames, named
// like a recording, played at the frame rate asked.
TEST_F(IntervalShooting, TheTimeLapseHoldsEachRunsFrame) {
    const ScopedRunMode unattended({true, false});
    fMain->TimelapseFps = 25;
    Start(0.2, 5);
    ASSERT_TRUE(WaitUntil([&] { return closes.count > 0; }, 6000)) << runStarts.size() << " runs";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    const QStringList files = Files(QStringLiteral("shot_*.mkv"));
    ASSERT_EQ(files.size(), 1) << Files(QStringLiteral("*")).join(u' ').toStdString();
    const RecordedFile file = ReadRecording(dir.filePath(files[0]));
    EXPECT_TRUE(file.error.isEmpty()) << file.error.toStdString();
    EXPECT_EQ(file.storedType, QStringLiteral("image/jpeg"));
    EXPECT_EQ(file.width, 640);
    EXPECT_EQ(file.height, 480);
    EXPECT_EQ(file.frames, 5);
    EXPECT_NEAR(file.containerSeconds, 5 / 25.0, 0.01);
}

}  // namespace
