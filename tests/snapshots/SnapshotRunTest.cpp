// Snapshot runs of the main window with a virtual camera.

#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "capture/CaptureTestSupport.h"
#include "settings/SettingsMain.h"
#include "support/ScopedRunMode.h"
#include "support/WindowsFixture.h"
#include "video/VideoWindow.h"

#include <QAction>
#include <QDir>
#include <QImageReader>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

class SnapshotRun : public RecordingWindowsFixture {
protected:
    QTemporaryDir dir;

    void SetUp() override {
        RecordingWindowsFixture::SetUp();
        SetParamText(1, QStringLiteral("Virtual Camera 1"));
        SetParamText(2, QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits"));
        SetParamText(19, dir.filePath(QStringLiteral("shot_*")));
        fMain->acRefreshExecute();
        fMain->ApplyParameters();
        fMain->show();
    }
    static void StartView() {
        fMain->acStartExecute();
        ASSERT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); }));
    }
    static void Shoot() {
        RunGuarded([] { fMain->acScreenshot->trigger(); });
    }
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    // Runs `step` at every pass of the event loop, so at each point where a
    // run handles events (before each shot and each write), until `timer` goes.
    static void AtEachEventPass(QTimer &timer, const std::function<void()> &step) {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, step);
        timer.start();
    }
    QImage Read(const QString &name) const { return QImageReader(dir.filePath(name)).read(); }
};

TEST_F(SnapshotRun, NothingWhileTheViewIsStopped) {
    EXPECT_FALSE(fMain->acScreenshot->isEnabled());
    Shoot();
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(SnapshotRun, CaptureModesAndFormats) {
    SetParamInt(3, 50);
    SetParamInt(12, 1);   // the display is flipped; frames are not
    fMain->ApplyParameters();
    StartView();
    struct Case {
        int mode, format;
        const char *extension;
        QSize size;
        bool flipped;
    };
    const QSize box = fMain->VideoBox->size();
    const Case cases[] = {
        {0, 0, ".bmp", QSize(640, 480), false},
        {3, 2, ".png", QSize(320, 240), false},
        {1, 7, ".bmp", box, true},   // a format outside 0..2 writes BMP
        {2, 1, ".jpg", QGuiApplication::primaryScreen()->size(), false},
    };
    for (const Case &c : cases) {
        const QStringList before = Files();
        SetParamInt(15, c.mode);
        SetParamInt(14, c.format);
        Shoot();
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        QStringList added = Files();
        for (const QString &f : before) added.removeOne(f);
        ASSERT_EQ(added.size(), 1) << "mode " << c.mode;
        EXPECT_TRUE(added[0].startsWith(QStringLiteral("shot_"))) << added[0].toStdString();
        EXPECT_TRUE(added[0].endsWith(QLatin1String(c.extension))) << added[0].toStdString();
        const QImage image = Read(added[0]);
        EXPECT_EQ(image.size(), c.size) << "mode " << c.mode;
        if (c.mode == 0 || c.mode == 3) {
            EXPECT_EQ(MarkedCorners(image, IsRed), kTopLeftOnly) << "mode " << c.mode;
        }
        if (c.mode == 1) {
            // The picture is 320 x 240 at 1, 1 and mirrored: its marker sits
            // at the picture's top right.
            EXPECT_TRUE(IsRed(image.pixel(1 + 320 - 20, 1 + 10)));
            EXPECT_FALSE(IsRed(image.pixel(1 + 20, 1 + 10)));
        }
    }
}

// At scale 0 the scaled frame has the size the view shows it at: the panel's.
TEST_F(SnapshotRun, AScaledFrameAtScaleZeroHasThePanelsSize) {
    SetParamInt(3, 0);
    fMain->ApplyParameters();
    StartView();
    SetParamInt(15, 3);
    Shoot();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    ASSERT_EQ(Files().size(), 1);
    EXPECT_EQ(Read(Files()[0]).size(), fMain->VideoBox->size());
    EXPECT_EQ(fMain->VideoWindow->size(), fMain->VideoBox->size());
}

TEST_F(SnapshotRun, BurstsWithAndWithoutBuffering) {
    StartView();
    SetParamText(18, QStringLiteral("HHNNSSZZZ"));
    SetParamInt(15, 0);
    SetParamInt(21, 15);   // distinct stamps when each shot is written at once
    // Buffered shots are written back to back and the stamp counts
    // milliseconds: the events handled before each write take 2 ms, so no
    // two writes share a stamp.
    int passes = 0;
    QTimer slowEvents;
    AtEachEventPass(slowEvents, [&] {
        ++passes;
        QThread::msleep(2);
    });
    for (int buffered : {0, 1}) {
        const qsizetype before = Files().size();
        passes = 0;
        SetParamInt(20, 3);
        SetParamInt(22, buffered);
        Shoot();
        ASSERT_GE(passes, 3) << buffered;   // the writes were apart
        EXPECT_EQ(Files().size(), before + 3) << buffered;
    }
    SetParamInt(20, 0);   // no shots at all
    const qsizetype before = Files().size();
    Shoot();
    EXPECT_EQ(Files().size(), before);
    EXPECT_TRUE(fMain->ShotSlots.empty());
}

// The stamp rules allow two writes with one stamp: the later file replaces
// the earlier. The second shot here is the frame at half size (the mode
// changes during the run, after the first write).
TEST_F(SnapshotRun, AShotWithAnEarlierShotsStampReplacesIt) {
    SetParamInt(3, 50);
    fMain->ApplyParameters();
    StartView();
    SetParamText(18, QStringLiteral("'same'"));
    SetParamInt(15, 0);
    SetParamInt(20, 2);
    QTimer modeChange;
    AtEachEventPass(modeChange, [&] {
        if (Files().size() == 1) SetParamInt(15, 3);
    });
    Shoot();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    ASSERT_EQ(Files(), QStringList{QStringLiteral("shot_same.bmp")});
    EXPECT_EQ(Read(QStringLiteral("shot_same.bmp")).size(), QSize(320, 240));
}

// A shot right after Start waits for the camera's first frame; a run that
// has nothing to write for a shot says so once, at its end.
TEST_F(SnapshotRun, ShotsWithoutAPicture) {
    SetParamInt(15, 0);
    SetParamInt(20, 2);
    for (int buffered : {0, 1}) {
        fMain->StopVideo();
        fMain->acStartExecute();
        ASSERT_TRUE(fMain->VideoWindow->Frame().isNull());
        SetParamInt(22, buffered);
        const QString name = buffered ? QStringLiteral("shot_b.bmp") : QStringLiteral("shot_a.bmp");
        SetParamText(18, buffered ? QStringLiteral("'b'") : QStringLiteral("'a'"));   // both shots: one name
        Shoot();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        ASSERT_TRUE(Files().contains(name)) << buffered;
        EXPECT_EQ(Read(name).size(), QSize(640, 480));
    }

    SetParamInt(15, 7);
    SetParamInt(20, 3);
    const qsizetype before = Files().size();
    Shoot();
    EXPECT_EQ(Files().size(), before);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("No picture for 3 of 3 shots"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("there is no capture mode 7."))) << errors[0].toStdString();
    EXPECT_TRUE(fMain->ShotSlots.empty());

    // Each shot's own reason, not one guessed from the mode at the end.
    SetParamInt(3, -10);
    fMain->ApplyParameters();
    // A picture of no size is seen by nobody: the window gets no frames, the
    // camera still has them.
    fMain->acStartExecute();
    ASSERT_TRUE(WaitUntil([] { return !fMain->CaptureGraph->NewestFrame().isNull(); }));
    SetParamInt(15, 3);
    SetParamInt(20, 1);
    errors.clear();
    Shoot();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("the frame scaled to -10 % has no size."))) << errors[0].toStdString();
    SetParamInt(15, 0);
    SetParamInt(20, 2);
    errors.clear();
    Shoot();   // a run that changes the mode half-way
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(SnapshotRun, ACommandDuringARunIsDropped) {
    StartView();
    SetParamText(18, QStringLiteral("HHNNSSZZZ"));
    SetParamInt(15, 0);
    SetParamInt(20, 3);
    SetParamInt(21, 15);
    // A second F6 while the run handles events after its first write: the
    // busy pointer shows that the run is on, and the press writes nothing.
    int pressesInside = 0;
    qsizetype filesAfterPress = -1;
    QTimer press;
    AtEachEventPass(press, [&] {
        if (pressesInside > 0 || Files().size() != 1) return;
        ++pressesInside;
        EXPECT_TRUE(QGuiApplication::overrideCursor()) << "not inside the run";
        fMain->acScreenshot->trigger();
        filesAfterPress = Files().size();
    });
    Shoot();
    press.stop();
    ASSERT_EQ(pressesInside, 1) << "the second command never came during the run";
    EXPECT_EQ(filesAfterPress, 1);
    EXPECT_EQ(Files().size(), 3);
    Shoot();   // and the flag is clear again afterwards
    EXPECT_EQ(Files().size(), 6);
}

// A write that fails ends the run: the files written before it stay and the
// shots after it are neither taken nor written. The mask turns to a missing
// folder after two of four shots, and back at the next event pass, which only
// a run that went on would reach.
TEST_F(SnapshotRun, AFailedWriteEndsTheRunAndKeepsEarlierFiles) {
    StartView();
    SetParamInt(15, 0);
    SetParamInt(20, 4);
    SetParamInt(21, 15);
    SetParamText(18, QStringLiteral("HHNNSSZZZ"));
    const QString mask = dir.filePath(QStringLiteral("shot_*"));
    int stage = 0;
    QTimer breakFolder;
    AtEachEventPass(breakFolder, [&] {
        if (stage == 0 && Files().size() == 2) {
            SetParamText(19, dir.filePath(QStringLiteral("missing/shot_*")));
            stage = 1;
        } else if (stage == 1) {
            SetParamText(19, mask);
            stage = 2;
        }
    });
    SetParamText(19, mask);
    Shoot();
    breakFolder.stop();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(dir.filePath(QStringLiteral("missing")))) << errors[0].toStdString();
    EXPECT_EQ(Files().size(), 2) << Files().join(u' ').toStdString();
    EXPECT_TRUE(fMain->ShotSlots.empty());
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    for (const QString &name : Files()) QFile::remove(dir.filePath(name));
    SetParamInt(20, 1);
    SetParamText(18, QStringLiteral("'A'"));   // quoted: legal
    SetParamText(19, mask);
    Shoot();
    EXPECT_EQ(Files(), QStringList{QStringLiteral("shot_A.bmp")});
    SetParamText(18, QStringLiteral("A"));   // an illegal format ends the run too
    Shoot();
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[1], QStringLiteral("Illegal character in format string"));
}

TEST_F(SnapshotRun, ScreenshotAndQuit) {
    fMain->Timer3.setInterval(1234);
    fMain->Timer3.start();
    fMain->Timer3Timer();   // stopped view: nothing, and the program stays
    EXPECT_FALSE(fMain->Timer3.isActive());
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_TRUE(fMain->isVisible());

    StartView();
    SetParamInt(15, 0);
    fMain->ProfileFileName = dir.filePath(QStringLiteral("p.ini"));
    fMain->Timer3Timer();
    EXPECT_EQ(fMain->windowTitle(), QStringLiteral("Make Screenshot and quit 1234"));
    EXPECT_EQ(Files().filter(QStringLiteral(".bmp")).size(), 1);
    EXPECT_FALSE(fMain->VideoRunning());
    EXPECT_FALSE(fMain->isVisible());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("p.ini"))));   // closing saved the profile
}

// A timed run nobody watches never waits for a person: when its snapshot
// cannot be taken it ends, saying why, unless someone may be at the screen
// and nothing has failed yet.
TEST_F(SnapshotRun, UnattendedTimerWithoutALiveView) {
    struct Case {
        RunMode mode;
        bool earlierError;
        bool ends;
    };
    const Case cases[] = {
        {{false, false}, true, false},   // interactive: the program stays, as always
        {{true, false}, false, false},   // a display and nothing failed: it stays
        {{true, false}, true, true},     // the run failed already
        {{true, true}, false, true},     // nobody can reach the window
    };
    ScopedRunMode runMode(RunMode{});
    for (const Case &c : cases) {
        runMode.Set(c.mode);
        LensoraApplication::ResetReportedErrorCount();
        errors.clear();
        if (c.earlierError) LensoraApplication::ReportError(QStringLiteral("earlier"));
        fMain->show();
        fMain->Timer3Timer();
        const std::string what = "unattended " + std::to_string(c.mode.unattended) + ", headless " +
                                 std::to_string(c.mode.headless) + ", earlier error " + std::to_string(c.earlierError);
        EXPECT_EQ(fMain->isVisible(), !c.ends) << what;
        EXPECT_EQ(errors.contains(QStringLiteral("No snapshot was taken: the live view is not running.")), c.ends)
            << what;
        EXPECT_TRUE(Files().isEmpty()) << what;
    }
}

// A camera that failed to start leaves the view "running" without a picture.
TEST_F(SnapshotRun, UnattendedTimerAfterAFailedStartEnds) {
    const ScopedRunMode unattended({true, false});
    SetParamText(1, QStringLiteral("No Such Camera"));
    fMain->VideoSourceDevice = 99;   // not in the list: the start raises
    RunGuarded([] { fMain->acStartExecute(); });
    ASSERT_TRUE(fMain->VideoRunning());
    ASSERT_FALSE(fMain->acScreenshot->isEnabled());
    fMain->Timer3Timer();
    EXPECT_FALSE(fMain->VideoRunning());
    EXPECT_FALSE(fMain->isVisible());
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.last(), QStringLiteral("No snapshot was taken: the live view is not running."));
}

TEST_F(SnapshotRun, NoScreenToReadWithoutADisplay) {
    StartView();
    SetParamInt(15, 2);
    const ScopedRunMode headless({true, true});
    Shoot();
    EXPECT_EQ(errors, QStringList{QStringLiteral("The screen cannot be read: the program runs without a display.")});
    EXPECT_TRUE(Files().isEmpty());
}

}  // namespace
