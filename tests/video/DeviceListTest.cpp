// The "Video" menu, the device and format lists and the live view of the main
// window, with the virtual cameras.

#include "support/TestCams.h"
#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "capture/CaptureTestSupport.h"
#include "settings/SettingsMain.h"
#include "support/WindowsFixture.h"
#include "video/VideoWindow.h"

#include <QAction>
#include <QElapsedTimer>
#include <QComboBox>
#include <QMenu>
#include <QTimer>

namespace {

const QString kCamera1 = QStringLiteral("Virtual Camera 1");
const QString kCamera2 = QStringLiteral("Virtual Camera 2");
const QString kYuy2Vga = QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits");
const QString kInterlaced =
    QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo2 YUY2 720X576, 16 bits");
const QString kWebcam = QStringLiteral("Virtual Webcam");
const QString kNv12 = QStringLiteral("Major Type: Video - Sub Type: NV12 Format: VideoInfo NV12 1280X720, 12 bits");

class DeviceList : public RecordingWindowsFixture {
protected:

    void SetUp() override {
        SetTestCams(nullptr);
        RecordingWindowsFixture::SetUp();
    }
    void TearDown() override {
        RecordingWindowsFixture::TearDown();
        SetTestCams(nullptr);
    }
    // The list follows by itself; a refresh reads it as it is.
    static void AttachExtraCameras(const char *which) {
        SetTestCams(which);
        fMain->acRefreshExecute();
    }
    // A command as the user gives it: what it raises goes to the error handler.
    static void Press(QAction *action) {
        RunGuarded([action] { action->trigger(); });
    }
    static QList<QAction *> DeviceItems() {
        QList<QAction *> items;
        for (QAction *a : fMain->miVideo->actions()) items << a;
        return items;
    }
    static QList<QAction *> FormatItems(int device) { return DeviceItems()[device]->menu()->actions(); }
    static QStringList Texts(const QList<QAction *> &items) {
        QStringList texts;
        for (QAction *a : items) texts << a->text();
        return texts;
    }
    static QStringList ComboTexts(const QComboBox *combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        return texts;
    }
};

TEST_F(DeviceList, ListsDevicesAndFormatsInTheirOrder) {
    fMain->miVideoClick();
    EXPECT_EQ(ComboTexts(fMain->VideoCapFilters), (QStringList{kCamera1, kCamera2}));
    EXPECT_EQ(fMain->VideoCapFilters->currentIndex(), -1);
    EXPECT_EQ(Texts(DeviceItems()), (QStringList{kCamera1, kCamera2}));
    EXPECT_EQ(Texts(FormatItems(0)),
              (QStringList{kYuy2Vga,
                           QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 1280X720, 16 bits"),
                           kInterlaced,
                           QStringLiteral("Major Type: Video - Sub Type: MJPG Format: VideoInfo MJPG 1920X1080, 24 bits"),
                           QStringLiteral("Major Type: Video - Sub Type: I420 Format: VideoInfo I420 320X240, 12 bits")}));
    EXPECT_EQ(Texts(FormatItems(1)),
              (QStringList{QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 320X240, 16 bits"),
                           kNv12}));
    EXPECT_EQ(fMain->VideoSourceDevice, 1);   // the last device listed
    EXPECT_EQ(fMain->VideoMenuItems.size(), 2 + 5 + 2);
}

TEST_F(DeviceList, ListingModesHideItemsButKeepTheirPlace) {
    struct Case {
        const char *mode;
        QList<bool> visible;   // the five formats of camera 1
    };
    const Case cases[] = {
        {"0", {true, true, true, true, true}},
        {"1", {true, true, false, true, true}},    // no VideoInfo2
        {"2", {false, false, true, false, false}}, // no VideoInfo
        {"257", {true, true, false, true, true}},  // the low byte counts
        {"3", {true, true, true, true, true}},
    };
    for (const Case &c : cases) {
        SetParamText(Row::FormatListing, QString::fromUtf8(c.mode));
        SetParamText(Row::Format, kInterlaced);
        fMain->FormatIndex = 0;
        fMain->acRefreshExecute();
        QList<bool> visible;
        for (QAction *a : FormatItems(0)) visible << a->isVisible();
        EXPECT_EQ(visible, c.visible) << c.mode;
        for (int j = 0; j < 5; ++j) EXPECT_EQ(FormatItems(0)[j]->data().toInt(), j) << c.mode;
        // Only a visible item matching row 2 is checked and sets FormatIndex.
        EXPECT_EQ(FormatItems(0)[2]->isChecked(), c.visible[2]) << c.mode;
        EXPECT_EQ(fMain->FormatIndex, c.visible[2] ? 2 : 0) << c.mode;
    }
}

TEST_F(DeviceList, ChoosingAFormatWritesRowsOneAndTwo) {
    fMain->miVideoClick();
    FormatItems(1)[1]->trigger();
    EXPECT_EQ(GetParamText(Row::Device), kCamera2);
    EXPECT_EQ(GetParamText(Row::Format), kNv12);
    EXPECT_EQ(fMain->FormatIndex, 1);
    EXPECT_EQ(fMain->VideoSourceDevice, 1);
    EXPECT_EQ(ComboTexts(fMain->VideoFormats).size(), 2);
    EXPECT_EQ(fMain->VideoFormats->currentIndex(), 1);
    EXPECT_EQ(QSize(fMain->SourceWidth, fMain->SourceHeight), QSize(1280, 720));
    EXPECT_EQ(fMain->VideoWindow->size(), QSize(1280, 720));   // scale 100
    EXPECT_TRUE(DeviceItems()[1]->isChecked());
    EXPECT_FALSE(DeviceItems()[0]->isChecked());
    EXPECT_FALSE(fMain->acStart->data().toBool());   // a choice does not start the view

    // The next refresh checks the stored choice again.
    fMain->acRefreshExecute();
    EXPECT_TRUE(DeviceItems()[1]->isChecked());
    EXPECT_TRUE(FormatItems(1)[1]->isChecked());
}

// A refresh (opening the "Video" menu, F5) lists every device, but the camera
// that starts stays the one chosen, in its chosen format.
TEST_F(DeviceList, ARefreshKeepsTheChosenCameraAndFormat) {
    const auto refreshes = {+[] { fMain->miVideoClick(); }, +[] { fMain->acRefresh->trigger(); }};
    for (auto refresh : refreshes) {
        fMain->miVideoClick();
        FormatItems(0)[0]->trigger();   // camera 1, 640X480
        refresh();
        EXPECT_EQ(fMain->VideoSourceDevice, 0);
        EXPECT_EQ(fMain->VideoFormats->currentText(), kYuy2Vga);
        fMain->acStart->trigger();      // F2
        ASSERT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); }));
        EXPECT_EQ(fMain->VideoWindow->Frame().size(), QSize(640, 480));
        EXPECT_EQ(QSize(fMain->SourceWidth, fMain->SourceHeight), QSize(640, 480));
        EXPECT_EQ(GetParamText(Row::Device), kCamera1);
        EXPECT_EQ(GetParamText(Row::Format), kYuy2Vga);
        fMain->StopVideo();
    }
    // Nothing chosen: the last listed device, as before.
    SetParamText(Row::Device, QString());
    fMain->miVideoClick();
    EXPECT_EQ(fMain->VideoSourceDevice, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// A device that goes away leaves the menu by itself, before anyone can
// choose it there; the stored choice stays.
TEST_F(DeviceList, AVanishedDeviceLeavesTheMenuAndTheRowsStay) {
    AttachExtraCameras("webcam");
    SetParamText(Row::Device, kCamera1);
    SetParamText(Row::Format, kYuy2Vga);
    fMain->miVideoClick();
    ASSERT_EQ(Texts(DeviceItems()).last(), kWebcam);
    const QPointer<QAction> webcamFormat = FormatItems(2)[0];
    SetTestCams(nullptr);
    ASSERT_TRUE(WaitUntil([] { return Texts(DeviceItems()) == QStringList{kCamera1, kCamera2}; }))
        << Texts(DeviceItems()).join(u'|').toStdString();
    EXPECT_TRUE(webcamFormat.isNull());
    EXPECT_EQ(GetParamText(Row::Device), kCamera1);
    EXPECT_EQ(GetParamText(Row::Format), kYuy2Vga);
    EXPECT_TRUE(DeviceItems()[0]->isChecked());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(DeviceList, RestoreChoiceMatchesNamesExactly) {
    SetParamText(Row::Device, QStringLiteral("virtual camera 2"));   // another letter case
    fMain->acRefreshExecute();
    fMain->RestoreChoice();
    EXPECT_EQ(fMain->VideoCapFilters->currentIndex(), -1);
    EXPECT_EQ(fMain->VideoFormats->count(), 0);

    // A stored format that only a hidden item matches: the refresh's own
    // matching skips it, but restoring the choice (which the refresh does
    // for a listed camera) selects it and checks its hidden item.
    SetParamText(Row::Device, kCamera1);
    SetParamText(Row::Format, kInterlaced);
    SetParamInt(Row::FormatListing, 1);
    fMain->acRefreshExecute();
    EXPECT_TRUE(FormatItems(0)[2]->isChecked());
    fMain->RestoreChoice();
    EXPECT_EQ(fMain->VideoFormats->currentIndex(), 2);
    EXPECT_TRUE(FormatItems(0)[2]->isChecked());
    EXPECT_FALSE(FormatItems(0)[2]->isVisible());
    EXPECT_EQ(fMain->FormatIndex, 0);   // left as the refresh set it
}

TEST_F(DeviceList, TwinsAreBothCheckedAndTheLaterOneChosen) {
    AttachExtraCameras("twins");
    SetParamText(Row::Device, kCamera1);
    SetParamText(Row::Format, kYuy2Vga);
    fMain->acRefreshExecute();
    ASSERT_EQ(ComboTexts(fMain->VideoCapFilters), (QStringList{kCamera1, kCamera2, kCamera1}));
    EXPECT_TRUE(DeviceItems()[0]->isChecked());
    EXPECT_TRUE(DeviceItems()[2]->isChecked());
    EXPECT_EQ(fMain->VideoCapFilters->currentIndex(), 2);
    fMain->RestoreChoice();
    EXPECT_EQ(fMain->VideoSourceDevice, 2);
}

TEST_F(DeviceList, StartAndStop) {
    SetParamText(Row::Device, kCamera1);
    SetParamText(Row::Format, kYuy2Vga);
    SetParamInt(Row::Scale, 50);
    fMain->acRefreshExecute();
    fMain->ApplyParameters();
    EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Start"));

    fMain->acStart->trigger();   // F2
    EXPECT_EQ(fMain->acStart->data().toInt(), 1);
    EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Stop"));
    EXPECT_EQ(MenuItemCaption(fMain->miStart), QStringLiteral("Stop"));   // the item follows its action
    EXPECT_TRUE(fMain->acScreenshot->isEnabled());
    EXPECT_FALSE(fMain->acRefresh->isEnabled());
    EXPECT_FALSE(fMain->miVideo->menuAction()->isEnabled());
    EXPECT_EQ(fMain->VideoWindow->size(), QSize(320, 240));
    ASSERT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); }));
    EXPECT_EQ(fMain->VideoWindow->Frame().size(), QSize(640, 480));
    EXPECT_EQ(fMain->CaptureGraph->GrabFrameRgb24().format(), QImage::Format_RGB888);

    fMain->acStart->trigger();
    EXPECT_EQ(fMain->acStart->data().toInt(), 0);
    EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Start"));
    EXPECT_FALSE(fMain->acScreenshot->isEnabled());
    EXPECT_TRUE(fMain->acRefresh->isEnabled());
    EXPECT_TRUE(fMain->miVideo->menuAction()->isEnabled());
    EXPECT_EQ(MenuItemCaption(fMain->miStart), QStringLiteral("Start"));
    EXPECT_FALSE(fMain->CaptureGraph->IsRunning());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DeviceList, TheDisplayIsFlippedTheFramesAreNot) {
    SetParamText(Row::Device, kCamera1);
    SetParamText(Row::Format, kYuy2Vga);
    fMain->show();
    for (int flip : {0, 1, 2, 3, 5}) {
        SetParamInt(Row::Flip, flip);
        fMain->acRefreshExecute();
        fMain->ApplyParameters();   // a flip takes effect at the next start
        fMain->acStartExecute();
        ASSERT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); })) << flip;
        const QImage shown = fMain->VideoWindow->grab().toImage();
        const std::array<bool, 4> expected = {flip == 0 || flip == 5, flip == 1, flip == 2, flip == 3};
        EXPECT_EQ(MarkedCorners(shown, IsRed), expected) << "flip " << flip;
        EXPECT_EQ(MarkedCorners(fMain->CaptureGraph->GrabFrameRgb24(), IsRed), kTopLeftOnly) << "flip " << flip;
        fMain->StopVideo();
    }
}

// Row 12 is read when the parameters are applied and used when the view
// starts: changed while the view runs, it shows neither then nor at a plain
// restart, only once applied (which restarts the view here, row 11 being 1).
TEST_F(DeviceList, AFlipChangedWhileRunningWaitsForTheNextApply) {
    SetParamText(Row::Device, kCamera1);
    SetParamText(Row::Format, kYuy2Vga);
    SetParamInt(Row::AutoStart, 1);
    fMain->show();
    fMain->acRefreshExecute();
    fMain->ApplyParameters();
    ASSERT_TRUE(fMain->VideoRunning());
    const auto shownCorners = [] {
        EXPECT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); }));
        return MarkedCorners(fMain->VideoWindow->grab().toImage(), IsRed);
    };
    ASSERT_EQ(shownCorners(), kTopLeftOnly);

    SetParamInt(Row::Flip, 1);
    EXPECT_EQ(shownCorners(), kTopLeftOnly) << "while running";
    fMain->acStart->trigger();
    fMain->acStart->trigger();
    ASSERT_TRUE(fMain->VideoRunning());
    EXPECT_EQ(shownCorners(), kTopLeftOnly) << "restarted without an apply";

    fMain->ApplyParameters();
    ASSERT_TRUE(fMain->VideoRunning());
    EXPECT_EQ(shownCorners(), (std::array<bool, 4>{false, true, false, false})) << "applied";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// The border toggle restarts a running view on the changed window: the
// stream stops (the picture is gone) and runs again (a new frame shows).
TEST_F(DeviceList, ABorderToggleRestartsARunningView) {
    SetParamText(Row::Device, kCamera1);
    SetParamText(Row::Format, kYuy2Vga);
    fMain->show();
    fMain->acRefreshExecute();
    fMain->ApplyParameters();
    fMain->acStart->trigger();
    ASSERT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); }));
    for (bool sizeable : {false, true}) {
        fMain->miDisplayFormBorders->trigger();
        EXPECT_EQ(fMain->windowFlags().testFlag(Qt::FramelessWindowHint), !sizeable);
        EXPECT_EQ(GetParamInt(Row::Borders), sizeable ? 1 : 0);
        EXPECT_TRUE(fMain->VideoWindow->Frame().isNull()) << "not restarted";
        EXPECT_TRUE(fMain->VideoRunning());
        EXPECT_TRUE(fMain->CaptureGraph->IsRunning());
        EXPECT_TRUE(fMain->acScreenshot->isEnabled());
        EXPECT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); })) << "no picture after the restart";
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

TEST_F(DeviceList, FailingCamerasEndStoppedWithOneError) {
    AttachExtraCameras("broken,vanishing");
    // A camera that fails to open: its error once, and the next press stops.
    SetParamText(Row::Device, QStringLiteral("Broken Camera"));
    fMain->acRefreshExecute();
    fMain->ApplyParameters();
    Press(fMain->acStart);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(fMain->acScreenshot->isEnabled());
    Press(fMain->acStart);
    EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Start"));

    // A camera that vanishes while streaming.
    errors.clear();
    SetParamText(Row::Device, QStringLiteral("Vanishing Camera"));
    fMain->acRefreshExecute();
    fMain->ApplyParameters();
    Press(fMain->acStart);
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_TRUE(WaitUntil([this] { return !errors.isEmpty(); }, 10000));
    DrainEvents();
    EXPECT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    EXPECT_EQ(fMain->acStart->data().toInt(), 0);
    EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Start"));
    EXPECT_TRUE(fMain->acRefresh->isEnabled());
    EXPECT_TRUE(fMain->VideoWindow->Frame().isNull());

    // The program still answers: another camera starts.
    SetParamText(Row::Device, kCamera2);
    fMain->acRefreshExecute();
    fMain->ApplyParameters();
    Press(fMain->acStart);
    EXPECT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); }));
    EXPECT_EQ(errors.size(), 1);
}

// A camera that does not answer: the window does meanwhile and shows that
// it waits, F2 stops the start at once, and left alone the start ends at its
// bound with its message, the view as after any failed start.
TEST_F(DeviceList, AHangingStartKeepsTheWindowAnsweringAndF2StopsIt) {
    AttachExtraCameras("hanging");
    SetParamText(Row::Device, QStringLiteral("Hanging Camera"));
    fMain->acRefreshExecute();
    fMain->ApplyParameters();
    Qt::CursorShape whileStarting = Qt::ArrowCursor;
    bool refreshWhileStarting = true;
    QTimer during;   // gone with the test, fired or not
    during.setSingleShot(true);
    QObject::connect(&during, &QTimer::timeout, [&] {
        whileStarting = fMain->VideoBox->cursor().shape();
        refreshWhileStarting = fMain->acRefresh->isEnabled();
        Press(fMain->acStart);   // F2
    });
    during.start(300);
    QElapsedTimer elapsed;
    elapsed.start();
    Press(fMain->acStart);
    EXPECT_LT(elapsed.elapsed(), 2500) << "the start went on after F2";
    EXPECT_EQ(whileStarting, Qt::BusyCursor);
    EXPECT_FALSE(refreshWhileStarting) << "the device list could change under the start";
    EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Start"));
    EXPECT_FALSE(fMain->acScreenshot->isEnabled());
    EXPECT_TRUE(fMain->acRefresh->isEnabled());
    EXPECT_TRUE(fMain->miVideo->menuAction()->isEnabled());
    EXPECT_EQ(fMain->VideoBox->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(fMain->CaptureGraph->IsRunning());
    DrainEvents();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();

    Press(fMain->acStart);
    EXPECT_EQ(errors, QStringList{QStringLiteral("The camera \"Hanging Camera\" did not start.")});
    EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(fMain->acScreenshot->isEnabled());
    EXPECT_TRUE(fMain->acRefresh->isEnabled());
    EXPECT_EQ(fMain->VideoBox->cursor().shape(), Qt::ArrowCursor);
    Press(fMain->acStart);
    EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Start"));
}

// Cameras shaped like real hardware, at the window.

TEST_F(DeviceList, NodesWithNothingShowableAreNotListed) {
    AttachExtraCameras("webcam,unknown-format");
    fMain->miVideoClick();
    // The webcam's H.264-only node shares its name; the depth camera's only
    // format is unknown: neither is listed.
    EXPECT_EQ(Texts(DeviceItems()), (QStringList{kCamera1, kCamera2, kWebcam}));
    EXPECT_EQ(ComboTexts(fMain->VideoCapFilters), (QStringList{kCamera1, kCamera2, kWebcam}));
}

// The same-name rule picks the last node of a name: with the H.264 node left
// out, the webcam chosen yesterday streams again from the stored rows.
TEST_F(DeviceList, AChosenWebcamFormatStreamsAgainFromTheStoredRows) {
    AttachExtraCameras("webcam");
    fMain->miVideoClick();
    QAction *mjpeg720 = FormatItems(2)[4];
    ASSERT_EQ(mjpeg720->text(), QStringLiteral("Major Type: Video - Sub Type: MJPG Format: VideoInfo MJPG 1280X720, 24 bits"));
    mjpeg720->trigger();
    const QString storedDevice = GetParamText(Row::Device);
    const QString storedFormat = GetParamText(Row::Format);
    EXPECT_EQ(storedDevice, kWebcam);

    // As at the next start: rows from the profile, lists read anew, applied.
    fMain->acRefreshExecute();
    SetParamText(Row::Device, storedDevice);
    SetParamText(Row::Format, storedFormat);
    fMain->acRefreshExecute();
    fMain->ApplyParameters();
    Press(fMain->acStart);
    ASSERT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); }));
    EXPECT_EQ(fMain->VideoWindow->Frame().size(), QSize(1280, 720));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// A first start: only the camera is chosen (or its stored format is gone).
// F2 streams the format a user expects and shows it at the current scale.
TEST_F(DeviceList, WithoutAFormatTheExpectedOneStreamsAndShows) {
    AttachExtraCameras("webcam");
    const QString rowTwo[] = {QString(), QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 4000X3000, 16 bits")};
    for (const QString &format : rowTwo) {
        SCOPED_TRACE(format.toStdString());
        SetParamText(Row::Device, kWebcam);
        SetParamText(Row::Format, format);
        SetParamInt(Row::Scale, 25);
        fMain->acRefreshExecute();
        fMain->ApplyParameters();
        Press(fMain->acStart);
        ASSERT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); }));
        EXPECT_EQ(fMain->VideoWindow->Frame().size(), QSize(1920, 1080));
        EXPECT_EQ(QSize(fMain->SourceWidth, fMain->SourceHeight), QSize(1920, 1080));
        EXPECT_EQ(fMain->VideoWindow->size(), QSize(480, 270));
        EXPECT_EQ(GetParamText(Row::Format), format);   // nothing was chosen for the user
        fMain->StopVideo();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

}  // namespace
