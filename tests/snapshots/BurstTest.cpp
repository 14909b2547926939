// Bursts as a person and a script meet them: the window answers during the
// waits and Esc ends an interactive burst, a camera that stalls never gives
// one picture twice, and the screenshot timer keeps to the delay asked.

#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "capture/CaptureTestSupport.h"
#include "settings/SettingsMain.h"
#include "support/ScopedRunMode.h"
#include "support/WindowsFixture.h"
#include "video/VideoWindow.h"
#include "support/TestCams.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <ctime>

namespace {

const QString kVga = QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits");
const QString kQvga = QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 320X240, 16 bits");

class Burst : public RecordingWindowsFixture {
protected:
    QTemporaryDir dir;

    void SetUp() override {
        // The device list is read as the main window starts.
        SetTestCams("stalling");
        RecordingWindowsFixture::SetUp();
        SetParamText(Row::DateTimeFormat, QStringLiteral("HHNNSSZZZ"));
        SetParamText(Row::FileMask, dir.filePath(QStringLiteral("shot_*")));
        SetParamInt(Row::CaptureMode, 0);
        fMain->show();
    }
    void TearDown() override {
        RecordingWindowsFixture::TearDown();
        SetTestCams(nullptr);
    }
    static void StartView(const QString &camera, const QString &format) {
        SetParamText(Row::Device, camera);
        SetParamText(Row::Format, format);
        fMain->acRefreshExecute();
        fMain->ApplyParameters();
        fMain->acStartExecute();
        ASSERT_TRUE(WaitUntil([] { return !fMain->CaptureGraph->NewestFrame().isNull(); }));
    }
    static void Shoot() {
        RunGuarded([] { fMain->acScreenshot->trigger(); });
    }
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    static void ActivateMainWindow() {
        fMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fMain));
    }
};

// F3 pressed during the wait before the second of four shots opens the
// settings at once; Esc then ends the burst after the one shot written, at
// once. An unattended burst takes every shot whatever is pressed.
TEST_F(Burst, TheWindowAnswersDuringADelayedBurstAndEscEndsIt) {
    StartView(QStringLiteral("Virtual Camera 1"), kVga);
    ActivateMainWindow();
    SetParamInt(Row::ShotCount, 4);
    SetParamInt(Row::ShotDelayMs, 400);
    QElapsedTimer clock;
    qint64 settingsShownMs = -1, escapeMs = -1;
    QTimer::singleShot(600, [&] {
        QTest::keyClick(fMain, Qt::Key_F3);
        if (FormSettings->isVisible()) settingsShownMs = clock.elapsed();
    });
    QTimer::singleShot(700, [&] {
        ActivateMainWindow();
        escapeMs = clock.elapsed();
        QTest::keyClick(fMain, Qt::Key_Escape);
    });
    clock.start();
    Shoot();
    const qint64 lastedMs = clock.elapsed();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    ASSERT_GE(settingsShownMs, 0) << "F3 did not open the settings";
    EXPECT_LT(settingsShownMs, 750) << "the settings opened only after the wait";
    ASSERT_GE(escapeMs, 0);
    EXPECT_LT(lastedMs, escapeMs + 150) << "Esc did not end the burst at once";
    EXPECT_EQ(Files().size(), 1) << Files().join(u' ').toStdString();
    EXPECT_FALSE(fMain->ShotRunActive());
    FormSettings->hide();

    for (const QString &name : Files()) QFile::remove(dir.filePath(name));
    const ScopedRunMode unattended({true, false});
    ActivateMainWindow();
    SetParamInt(Row::ShotCount, 3);
    SetParamInt(Row::ShotDelayMs, 100);
    QTimer::singleShot(150, [] { QTest::keyClick(fMain, Qt::Key_Escape); });
    Shoot();
    EXPECT_EQ(Files().size(), 3) << "an unattended burst was cut short";
}

// A camera that stops sending frames without a word: the first shot takes
// its last frame, each later one waits two frame intervals and a second for
// a newer frame and then has no picture, with its own reason; the run goes
// on and ends as failed. A buffered run of the scaled frame the same.
TEST_F(Burst, AStalledCameraNeverGivesOnePictureTwice) {
    StartView(QStringLiteral("Stalling Camera"), kQvga);
    qint64 newest = 0;
    QElapsedTimer unchanged;
    unchanged.start();
    ASSERT_TRUE(WaitUntil(
        [&] {
            const qint64 key = fMain->CaptureGraph->NewestFrame().cacheKey();
            if (key != newest) {
                newest = key;
                unchanged.restart();
            }
            return unchanged.elapsed() >= 400;
        },
        5000))
        << "the camera did not stall";

    struct Case {
        int mode, buffered, count;
    };
    for (const Case &c : {Case{0, 0, 3}, Case{3, 1, 2}}) {
        for (const QString &name : Files()) QFile::remove(dir.filePath(name));
        errors.clear();
        SetParamInt(Row::CaptureMode, c.mode);
        SetParamInt(Row::ShotCount, c.count);
        SetParamInt(Row::BufferShots, c.buffered);
        QElapsedTimer lasted;
        lasted.start();
        Shoot();
        const qint64 lastedMs = lasted.elapsed();
        const std::string what = "mode " + std::to_string(c.mode);
        EXPECT_EQ(Files().size(), 1) << what;
        ASSERT_EQ(errors.size(), 1) << what << errors.join(u'|').toStdString();
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("No picture for %1 of %2 shots").arg(c.count - 1).arg(c.count)))
            << errors[0].toStdString();
        EXPECT_TRUE(errors[0].endsWith(QStringLiteral("nothing written for them: the camera has sent no new picture.")))
            << errors[0].toStdString();
        // Two frame intervals of 30 fps and a second, for each shot after the first.
        EXPECT_GE(lastedMs, (c.count - 1) * 1066) << what;
        EXPECT_LT(lastedMs, (c.count - 1) * 1066 + 600) << what;
    }
}

// The milliseconds since some fixed moment, as the system's monotonic clock
// counts them (the clock Qt's timers run on).
qint64 MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// "-screenshot=MS" fires MS after the window shows, within 20 ms. A coarse
// timer moves its deadline to a round moment up to 5 % away: started 40 ms
// past a half second, or 40 ms before a whole one, it would fire 40 ms early
// or late.
TEST_F(Burst, TheScreenshotTimerKeepsToItsDelay) {
    constexpr int kDelayMs = 1000;
    for (const int phaseMs : {540, 960}) {
        const qint64 untilPhaseMs = (phaseMs - MonotonicMs() % 1000 + 1000) % 1000;
        if (untilPhaseMs > 5) QThread::msleep(static_cast<unsigned long>(untilPhaseMs - 5));
        while (MonotonicMs() % 1000 != phaseMs) {
        }
        const qint64 startedMs = MonotonicMs();
        qint64 firedMs = -1;
        const QMetaObject::Connection fired =
            QObject::connect(&fMain->Timer3, &QTimer::timeout, [&] { firedMs = MonotonicMs(); });
        fMain->Timer3.setInterval(kDelayMs);
        fMain->Timer3.start();
        ASSERT_TRUE(WaitUntil([&] { return firedMs >= 0; }, 3000));
        QObject::disconnect(fired);
        EXPECT_NEAR(firedMs - startedMs, kDelayMs, 20) << "started at " << phaseMs << " ms past a second";
    }
    EXPECT_TRUE(fMain->isVisible());   // the view is stopped: nothing was taken
}

}  // namespace
