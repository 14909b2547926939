// The main window's recording command (F7) with a virtual camera, its files
// read back as a player reads them.

#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "capture/CaptureTestSupport.h"
#include "capture/RecordedFile.h"
#include "localization/CaptionSlots.h"
#include "localization/Language.h"
#include "snapshots/ShotNames.h"
#include "support/ScopedRunMode.h"
#include "support/TestCams.h"
#include "support/WindowsFixture.h"
#include "video/VideoWindow.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace {

const QString kYuy2 = QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits");
// The usual title starts with "Lensora", so this character at the front of the title is enough to
// tell a running recording from a mere view.
const QChar kDot(0x25CF);

// Gives each test a main window set to a virtual camera, and a mask that puts recordings in a
// folder of the test's own. The helpers build on each other: StartView needs the camera UseCamera
// chose, and Record needs the view StartView started.
class RecordCommand : public RecordingWindowsFixture {
protected:
    // GoogleTest makes a new fixture object for each test, so each starts with an empty folder and
    // can count files from zero.
    QTemporaryDir dir;

    void SetUp() override {
        // The device list is read as the main window starts.
        SetTestCams("vanishing");
        RecordingWindowsFixture::SetUp();
        UseCamera(QStringLiteral("Virtual Camera 1"), kYuy2);
        SetParamText(Row::FileMask, dir.filePath(QStringLiteral("rec_*")));
        fMain->show();
    }
    // The reverse of SetUp: the camera list stays set until the base class has finished its own
    // teardown.
    void TearDown() override {
        RecordingWindowsFixture::TearDown();
        SetTestCams(nullptr);
    }
    // Writing the rows alone is not enough: the refresh and ApplyParameters follow so that the
    // window takes them up. A test may call this again to replace the camera chosen in SetUp.
    static void UseCamera(const QString &name, const QString &format) {
        SetParamText(Row::Device, name);
        SetParamText(Row::Format, format);
        fMain->acRefreshExecute();
        fMain->ApplyParameters();
    }
    // A failed ASSERT leaves only this helper, not the test that called it. Where a test must not
    // go on without a view, it wraps the call in ASSERT_NO_FATAL_FAILURE.
    static void StartView() {
        fMain->acStartExecute();
        ASSERT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); }));
    }
    // Triggers the action instead of sending a key event, so the key itself needs its own check of
    // shortcut(). Qt ignores trigger() on a disabled action, which is what a press without a view
    // relies on.
    static void PressF7() { RunGuarded([] { fMain->acRecord->trigger(); }); }
    static bool TitleShowsRecording() { return fMain->windowTitle().startsWith(kDot); }
    // Starts a recording and waits until the title shows it.
    static void Record() {
        PressF7();
        ASSERT_TRUE(WaitUntil(TitleShowsRecording)) << fMain->windowTitle().toStdString();
    }
    // The time limit lies a second beyond the condition's own, so normally the clock ends the wait
    // and the result can be ignored.
    static void RunFor(int ms) {
        QElapsedTimer clock;
        clock.start();
        WaitUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
    }
    // QDir sorts by name unless told otherwise. As the stamp in a name runs from year down to
    // millisecond, the oldest recording comes first.
    QStringList Files() const { return QDir(dir.path()).entryList({QStringLiteral("*.mkv")}, QDir::Files); }
};

TEST_F(RecordCommand, F7RecordsTheRunningViewUnderAShotNameAndStopsWithACompleteFile) {
    // Right after the snapshot item, and like it only while the view runs.
    const QList<QAction *> items = fMain->miMainMenu->actions();
    ASSERT_EQ(items.indexOf(fMain->miRecord), items.indexOf(fMain->miScreenshot) + 1);
    EXPECT_EQ(fMain->acRecord->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_FALSE(fMain->acRecord->isEnabled());
    PressF7();
    EXPECT_TRUE(Files().isEmpty());

    StartView();
    // Taken before the recording starts: the recording title must end with exactly this text, and
    // the stop must bring it back.
    const QString title = fMain->windowTitle();
    EXPECT_TRUE(fMain->miRecord->isEnabled());
    EXPECT_EQ(MenuItemCaption(fMain->miRecord), QStringLiteral("Record Video"));
    QElapsedTimer recorded;
    // Started before the key press and read after the stop, so it spans more than the recording.
    // That makes it an upper limit for the file's length, with 0.1 s to spare.
    recorded.start();
    PressF7();
    PressF7();   // while the recording starts: ignored
    ASSERT_TRUE(WaitUntil(TitleShowsRecording));
    EXPECT_TRUE(fMain->windowTitle().startsWith(QStringLiteral("\u25CF 00:00 \u2014 ")))
        << fMain->windowTitle().toStdString();
    EXPECT_TRUE(fMain->windowTitle().endsWith(title));
    EXPECT_EQ(MenuItemCaption(fMain->miRecord), QStringLiteral("Stop Recording"));
    // The elapsed time goes on in the title.
    ASSERT_TRUE(WaitUntil([] { return fMain->windowTitle().startsWith(QStringLiteral("\u25CF 00:01 \u2014 ")); },
                          3000))
        << fMain->windowTitle().toStdString();
    // Nothing below waits: by the time the press returns, the title and caption must be back and
    // the file complete on disk.
    PressF7();
    const double recordedSeconds = recorded.elapsed() / 1000.0;
    EXPECT_EQ(fMain->windowTitle(), title);
    EXPECT_EQ(MenuItemCaption(fMain->miRecord), QStringLiteral("Record Video"));
    EXPECT_TRUE(fMain->VideoRunning());

    ASSERT_EQ(Files().size(), 1) << Files().join(u' ').toStdString();
    // The whole name is matched, for example rec_2014_05_06-12_30_45-123.mkv: the mask's "*" gives
    // way to the stamp, and the extension is added.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^rec_\\d{4}_\\d\\d_\\d\\d-\\d\\d_\\d\\d_\\d\\d-\\d{3}\\.mkv$"))
                    .match(Files()[0])
                    .hasMatch())
        << Files()[0].toStdString();
    const RecordedFile file = ReadRecording(dir.filePath(Files()[0]));
    EXPECT_TRUE(file.error.isEmpty()) << file;
    // From the first frame to the stop: the title showed a second.
    EXPECT_GE(file.containerSeconds, 1.0) << file;
    EXPECT_LE(file.containerSeconds, recordedSeconds + 0.1) << file;
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// What the title shows before itself is no caption: the title's slot reads
// and sets the usual title, and a stop restores the one set meanwhile.
TEST_F(RecordCommand, TheTitleSlotIsTheUsualTitleWhileRecording) {
    StartView();
    ASSERT_NO_FATAL_FAILURE(Record());
    // Changes the usual title in the middle of the recording. The dot must stay in front while the
    // text behind it becomes French.
    SetLanguage(QStringLiteral("Fre"));
    const QString french = fMain->UsualTitle();
    EXPECT_TRUE(french.startsWith(QStringLiteral("Lensora ")));
    EXPECT_TRUE(fMain->windowTitle().startsWith(kDot));
    EXPECT_TRUE(fMain->windowTitle().endsWith(french));
    QStringList captions;
    CollectCaptions(fMain, captions);
    EXPECT_EQ(captions[0], french);
    EXPECT_EQ(fMain->acRecord->text(), QStringLiteral("Arrêter l'enregistrement"));
    PressF7();
    EXPECT_EQ(fMain->windowTitle(), french);
    EXPECT_EQ(fMain->acRecord->text(), QStringLiteral("Enregistrer la vidéo"));
}

// Whatever stops the live view first completes the file.
TEST_F(RecordCommand, EveryStopOfTheLiveViewCompletesTheRecording) {
    struct Case {
        const char *name;
        std::function<void()> stop;
        // Stopping the recording need not stop the view: a restart brings it back, and closing the
        // window leaves it running.
        bool viewRunsAfter;
    };
    const Case cases[] = {
        {"F2", [] { RunGuarded([] { fMain->acStart->trigger(); }); }, false},
        {"applying the parameters", [] { fMain->ApplyParameters(); }, false},   // row 11 is 0
        {"the border's restart",
         [] {
             // The click handler is called directly, so nothing has toggled the check mark yet; it
             // is flipped by hand first, as a real click would do.
             fMain->miDisplayFormBorders->setChecked(!fMain->miDisplayFormBorders->isChecked());
             RunGuarded([] { fMain->miDisplayFormBordersClick(); });
         },
         true},
        {"closing the window", [] { fMain->close(); }, true},
    };
    for (const Case &c : cases) {
        // Cases that stop the view leave it stopped for the next one, which therefore starts it
        // again; after the others it still runs.
        if (!fMain->VideoRunning()) {
            ASSERT_NO_FATAL_FAILURE(StartView());
        }
        ASSERT_NO_FATAL_FAILURE(Record());
        // The file must then hold more than 0.4 s, which leaves 300 ms of slack for timing.
        RunFor(700);
        c.stop();
        EXPECT_FALSE(fMain->RecordingRuns()) << c.name;
        EXPECT_FALSE(TitleShowsRecording()) << c.name;
        EXPECT_EQ(fMain->VideoRunning(), c.viewRunsAfter) << c.name;
        const QStringList files = Files();
        ASSERT_EQ(files.size(), 1) << c.name;
        const RecordedFile file = ReadRecording(dir.filePath(files[0]));
        EXPECT_TRUE(file.error.isEmpty()) << c.name << ": " << file;
        EXPECT_GT(file.containerSeconds, 0.4) << c.name << ": " << file;   // its end was written
        // Each case expects exactly one file, so its own must go before the next case records.
        QFile::remove(dir.filePath(files[0]));
        // The window must be visible again after the case that closes it; for the others this
        // changes nothing.
        fMain->show();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(RecordCommand, AVanishingCameraStopsTheRecordingWithACompleteFile) {
    UseCamera(QStringLiteral("Vanishing Camera"), kYuy2);
    StartView();
    ASSERT_NO_FATAL_FAILURE(Record());
    // The error list is the signal that the camera has gone. No key is pressed here, so the state
    // checked below comes from the loss of the camera alone.
    ASSERT_TRUE(WaitUntil([&] { return !errors.isEmpty(); }, 8000));
    EXPECT_FALSE(fMain->VideoRunning());
    EXPECT_FALSE(fMain->RecordingRuns());
    EXPECT_FALSE(TitleShowsRecording());
    EXPECT_FALSE(fMain->acRecord->isEnabled());
    EXPECT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();   // the camera's only
    ASSERT_EQ(Files().size(), 1);
    const RecordedFile file = ReadRecording(dir.filePath(Files()[0]));
    EXPECT_TRUE(file.error.isEmpty()) << file;
    EXPECT_GT(file.containerSeconds, 1.0) << file;
}

// The camera goes away mid-recording and comes back: the first file is
// complete, and a second one, named like it, starts by itself with the view.
TEST_F(RecordCommand, ARecordingStartsAgainWhenItsCameraComesBack) {
    TestCamsFile control;
    StartView();
    ASSERT_NO_FATAL_FAILURE(Record());
    // Asked of UsualTitle() because the window title carries the dot and the time at this moment.
    const QString title = fMain->UsualTitle();
    // Both recordings run 1.2 s by the clock, so that each file can be required to hold at least 1
    // s.
    RunFor(1200);
    control.Write(QStringLiteral("-camera-1"));
    // Unlike the vanishing camera above, this loss puts the window into a waiting state and
    // reports no error, as the empty error list at the end confirms.
    ASSERT_TRUE(WaitUntil([] { return fMain->WaitingForCamera(); }));
    EXPECT_FALSE(TitleShowsRecording());
    EXPECT_EQ(fMain->windowTitle(), title);
    ASSERT_EQ(Files().size(), 1);
    const QString first = Files()[0];

    QElapsedTimer sinceBack;
    // Starts before the camera is given back, so the 2 s include noticing the camera, restarting
    // the view and recording the first frame.
    sinceBack.start();
    control.Write(QString());
    ASSERT_TRUE(WaitUntil(TitleShowsRecording, 2000)) << "not recording again within 2 s of the camera's return";
    EXPECT_LT(sinceBack.elapsed(), 2000);
    // The second recording counts from zero and does not carry on the time of the first.
    EXPECT_TRUE(fMain->windowTitle().startsWith(QStringLiteral("\u25CF 00:00 \u2014 ")))
        << fMain->windowTitle().toStdString();
    EXPECT_EQ(MenuItemCaption(fMain->miRecord), QStringLiteral("Stop Recording"));
    RunFor(1200);
    PressF7();
    ASSERT_EQ(Files().size(), 2) << Files().join(u' ').toStdString();
    // The later stamp sorts behind the earlier one, so the first recording must still be at index
    // 0 under its old name.
    EXPECT_EQ(Files()[0], first);
    for (const QString &name : Files()) {
        EXPECT_TRUE(name.startsWith(QStringLiteral("rec_"))) << name.toStdString();
        const RecordedFile file = ReadRecording(dir.filePath(name));
        EXPECT_TRUE(file.error.isEmpty()) << file;
        EXPECT_GE(file.containerSeconds, 1.0) << file;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// A mask without "*" names every recording alike: the one that starts again
// by itself takes the next free name, never the first one's.
TEST(RecordingNames, AnUnusedNameNeverReplacesAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.mkv"));
    EXPECT_EQ(UnusedFileName(path), path);
    for (const char *taken : {"clip.mkv", "clip_2.mkv"}) {
        QFile file(dir.filePath(QString::fromLatin1(taken)));
        // Opening for writing creates an empty file, and its mere existence takes the name. With
        // clip.mkv and clip_2.mkv both there, the next free one is clip_3.mkv.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(UnusedFileName(path), dir.filePath(QStringLiteral("clip_3.mkv")));
}

TEST_F(RecordCommand, AFolderThatCannotBeWrittenGivesOneErrorAndTheViewGoesOn) {
    SetParamText(Row::FileMask, dir.filePath(QStringLiteral("missing/rec_*")));
    StartView();
    PressF7();
    ASSERT_EQ(errors.size(), 1);
    // Compares only up to "rec_", because the stamp that follows depends on the clock.
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("The recording \"%1").arg(dir.filePath(QStringLiteral("missing/rec_")))))
        << errors[0].toStdString();
    EXPECT_FALSE(fMain->RecordingRuns());
    EXPECT_EQ(MenuItemCaption(fMain->miRecord), QStringLiteral("Record Video"));
    EXPECT_TRUE(fMain->VideoRunning());
    // A frame's cache key changes with the picture, so a different key proves that the view has
    // moved on since the failed start.
    const qint64 shown = fMain->VideoWindow->Frame().cacheKey();
    EXPECT_TRUE(WaitUntil([&] { return fMain->VideoWindow->Frame().cacheKey() != shown; }));
    ASSERT_TRUE(AwaitNewerFrames(*fMain->CaptureGraph, 10));   // and on, with no second error
    EXPECT_EQ(errors.size(), 1);
    // The failed recording must not create the folder the mask names.
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("missing"))).exists());
}

// -record=: the recording starts once the window shows with the view running,
// lasts its seconds and ends the program; without a view the run ends at
// once as failed.
TEST_F(RecordCommand, TimedRecordingRun) {
    ScopedRunMode unattended({true, false, false});
    fMain->RecordSeconds = 1;
    StartView();
    fMain->StartRecordRun();
    ASSERT_TRUE(WaitUntil(TitleShowsRecording));
    // The run ends by closing the window, so a hidden window is the sign to wait for. The 4 s
    // cover the one second of recording and the work of finishing the file.
    ASSERT_TRUE(WaitUntil([] { return !fMain->isVisible(); }, 4000)) << "the run did not end";
    ASSERT_EQ(Files().size(), 1);
    const RecordedFile file = ReadRecording(dir.filePath(Files()[0]));
    EXPECT_TRUE(file.error.isEmpty()) << file;
    EXPECT_NEAR(file.containerSeconds, 1.0, 0.3) << file;
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();

    // The first run hid the window. It has to be visible again, or the check that the second run
    // closes it would pass without proving anything.
    fMain->show();
    fMain->StopVideo();
    fMain->StartRecordRun();
    EXPECT_FALSE(fMain->isVisible());
    // Compares the whole list: the first run added no error and the second adds exactly this one.
    EXPECT_EQ(errors, QStringList{QStringLiteral("No recording was made: the live view is not running.")});
}

}  // namespace
