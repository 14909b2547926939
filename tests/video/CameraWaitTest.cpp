// Cameras that come and go, at the main window: a named camera that is not
// there is never replaced by another, the device list follows the system's,
// and a view whose camera went away waits for it and comes back by itself.

#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "capture/CaptureTestSupport.h"
#include "app/Profiles.h"
#include "settings/SettingsMain.h"
#include "support/TestCams.h"
#include "support/WindowsFixture.h"
#include "video/VideoWindow.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>

namespace {

const QString kCamera1 = QStringLiteral("Virtual Camera 1");
const QString kCamera2 = QStringLiteral("Virtual Camera 2");
const QString kYuy2Vga = QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits");
const QString kYuy2Hd = QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 1280X720, 16 bits");

class CameraWait : public ShownWindowsFixture {
protected:
    static QStringList MenuDevices() {
        QStringList names;
        for (QAction *a : fMain->miVideo->actions()) names << a->text();
        return names;
    }
    // Applies rows 1 and 2 with row 11's auto start, as a profile load does.
    static void Apply(const QString &device, const QString &format) {
        SetParamText(Row::Device, device);
        SetParamText(Row::Format, format);
        SetParamInt(Row::AutoStart, 1);
        fMain->acRefreshExecute();
        fMain->ApplyParameters();
    }
    static bool Streaming() { return fMain->CaptureGraph->IsRunning() && !fMain->VideoWindow->Frame().isNull(); }
    static bool Waiting() { return fMain->WaitingForCamera() && fMain->WaitingLabel->isVisible(); }
    // Awaits a frame newer than the one shown now.
    static bool AwaitNewFrame(int timeoutMs = 5000) {
        const qint64 shown = fMain->VideoWindow->Frame().cacheKey();
        return WaitUntil([&] { return Streaming() && fMain->VideoWindow->Frame().cacheKey() != shown; }, timeoutMs);
    }
};

// Not there (or named in another letter case, or qualified for a device that
// is not there): nothing streams, the view says it waits, and F2 stops it.
// An empty row 1 keeps the written rule: the device the list ends with.
TEST_F(CameraWait, ANamedCameraThatIsNotListedIsNeverReplaced) {
    const QString missing[] = {QStringLiteral("USB Microscope"), QStringLiteral("virtual camera 2"),
                               QStringLiteral("Virtual Camera 1 @ testcam:9")};
    for (const QString &name : missing) {
        SCOPED_TRACE(name.toStdString());
        Apply(name, QString());
        EXPECT_FALSE(fMain->CaptureGraph->IsRunning());
        EXPECT_TRUE(Waiting());
        EXPECT_EQ(fMain->WaitingLabel->text(), QStringLiteral("Waiting for the camera \"%1\"\u2026").arg(name));
        EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Stop"));
        EXPECT_FALSE(fMain->acScreenshot->isEnabled());
        EXPECT_FALSE(fMain->acRecord->isEnabled());
        EXPECT_EQ(fMain->VideoSourceDevice, -1);
        RunGuarded([] { fMain->acStart->trigger(); });   // F2: stops waiting
        EXPECT_FALSE(fMain->WaitingForCamera());
        EXPECT_FALSE(fMain->WaitingLabel->isVisible());
        EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Start"));
    }
    // In the built-in language of row 24, also when it changes meanwhile.
    SetParamText(Row::Language, QStringLiteral("Fre"));
    Apply(QStringLiteral("USB Microscope"), QString());
    EXPECT_EQ(fMain->WaitingLabel->text(), QStringLiteral("En attente de la caméra \u00AB\u00A0USB Microscope\u00A0\u00BB\u2026"));
    fMain->miSetRussianClick();
    EXPECT_EQ(fMain->WaitingLabel->text(), QStringLiteral("Ожидание камеры \u00ABUSB Microscope\u00BB\u2026"));
    fMain->miSetEnglishClick();

    Apply(QString(), QString());
    EXPECT_FALSE(fMain->WaitingForCamera());
    ASSERT_TRUE(WaitUntil(Streaming));
    EXPECT_EQ(fMain->CaptureGraph->Devices()[static_cast<size_t>(fMain->VideoSourceDevice)].name, kCamera2);
    EXPECT_TRUE(MarkedCorners(fMain->CaptureGraph->GrabFrameRgb24(), IsGreen)[0]);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// The menu follows cameras as they come and go, without being opened, and a
// waiting view starts as soon as its camera is there.
TEST_F(CameraWait, TheListFollowsAndAWaitingViewStartsWhenItsCameraComes) {
    TestCamsFile control;
    Apply(QStringLiteral("Virtual Thermal Camera"), QString());
    ASSERT_TRUE(Waiting());
    EXPECT_EQ(MenuDevices(), (QStringList{kCamera1, kCamera2}));

    QElapsedTimer sincePlugged;
    sincePlugged.start();
    control.Write(QStringLiteral("rate-range"));
    ASSERT_TRUE(WaitUntil(Streaming, 2000)) << "not streaming within 2 s of its arrival";
    EXPECT_LT(sincePlugged.elapsed(), 2000);
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(MenuDevices(), (QStringList{kCamera1, kCamera2, QStringLiteral("Virtual Thermal Camera")}));
    EXPECT_EQ(GetParamText(Row::Device), QStringLiteral("Virtual Thermal Camera"));

    fMain->StopVideo();
    control.Write(QStringLiteral("-camera-2"));
    EXPECT_TRUE(WaitUntil([] { return MenuDevices() == QStringList{kCamera1}; })) << MenuDevices().join(u'|').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// Twins: the one chosen in the menu is the one that streams after Set
// Current and after a restart (its profile saved, the windows made anew and
// the profile loaded and applied).
TEST_F(CameraWait, AChosenTwinStaysChosen) {
    SetTestCams("twins");
    QTemporaryDir dir;
    struct Case {
        int item;   // in the menu
        QString rowOne;
        bool (*marker)(QRgb);
    };
    const Case cases[] = {{0, kCamera1 + QStringLiteral(" @ testcam:0"), IsRed},
                          {2, kCamera1 + QStringLiteral(" @ testcam:2"), IsBlue}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        fMain->miVideoClick();
        fMain->miVideo->actions()[c.item]->menu()->actions()[0]->trigger();
        EXPECT_EQ(GetParamText(Row::Device), c.rowOne);
        EXPECT_EQ(GetParamText(Row::Format), kYuy2Vga);
        SetParamInt(Row::AutoStart, 1);
        for (const char *how : {"Set Current", "restart"}) {
            SCOPED_TRACE(how);
            if (QByteArray(how) == "restart") {
                const QString profile = dir.filePath(QStringLiteral("twins.ini"));
                SaveProfile(profile);
                DestroyWindows();
                CreateWindows();
                FormSettings->FillValueColumn(FormSettings->DefaultSettings);
                fMain->show();
                LoadProfile(profile, true);
            } else {
                fMain->miSetCurrentProfileClick();
            }
            ASSERT_TRUE(WaitUntil(Streaming));
            EXPECT_EQ(GetParamText(Row::Device), c.rowOne);
            EXPECT_TRUE(MarkedCorners(fMain->CaptureGraph->GrabFrameRgb24(), c.marker)[0]);
            fMain->StopVideo();
        }
    }
    // A plain name keeps the written rule: both checked, the later one chosen.
    SetParamText(Row::Device, kCamera1);
    fMain->acRefreshExecute();
    EXPECT_TRUE(fMain->miVideo->actions()[0]->isChecked());
    EXPECT_TRUE(fMain->miVideo->actions()[2]->isChecked());
    EXPECT_EQ(fMain->VideoSourceDevice, 2);
    EXPECT_EQ(GetParamText(Row::Device), kCamera1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// A camera that goes away while it streams: no box, the view waits, and it
// comes back by itself in the same format, or by the default format rule
// when that format is gone; not under another name; and of two cameras gone
// at once, the one that streamed.
TEST_F(CameraWait, AViewWhoseCameraWentAwayComesBackByItself) {
    TestCamsFile control;
    struct Case {
        const char *back;   // the words that bring it back
        bool resumes;
        QSize size;         // of the frames then
    };
    const Case cases[] = {
        {"", true, {1280, 720}},
        {"reduced", true, {640, 480}},   // 1280X720 is gone: the largest at 15 fps or more
        {"renamed", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.back);
        control.Write(QString());
        Apply(kCamera1, kYuy2Hd);
        ASSERT_TRUE(WaitUntil(Streaming));
        control.Write(QStringLiteral("-camera-1,-camera-2"));   // two at once
        ASSERT_TRUE(WaitUntil(Waiting)) << "not waiting";
        EXPECT_FALSE(fMain->CaptureGraph->IsRunning());
        EXPECT_TRUE(fMain->VideoWindow->Frame().isNull());
        EXPECT_TRUE(MenuDevices().isEmpty());
        EXPECT_EQ(fMain->WaitingLabel->text(), QStringLiteral("Waiting for the camera \"%1\"\u2026").arg(kCamera1));

        QElapsedTimer sinceBack;
        sinceBack.start();
        control.Write(QString::fromUtf8(c.back));
        if (c.resumes) {
            ASSERT_TRUE(WaitUntil(Streaming, 2000)) << "not streaming within 2 s of its return";
            EXPECT_LT(sinceBack.elapsed(), 2000);
            EXPECT_EQ(fMain->VideoWindow->Frame().size(), c.size);
            EXPECT_TRUE(MarkedCorners(fMain->CaptureGraph->GrabFrameRgb24(), IsRed)[0]) << "another camera";
            EXPECT_FALSE(fMain->WaitingLabel->isVisible());
            EXPECT_EQ(GetParamText(Row::Device), kCamera1);
            EXPECT_EQ(GetParamText(Row::Format), kYuy2Hd);   // the stored choice stays
        } else {
            ASSERT_TRUE(WaitUntil([] { return MenuDevices().contains(QStringLiteral("Renamed Camera 1")); }));
            EXPECT_TRUE(Waiting());
            EXPECT_FALSE(fMain->CaptureGraph->IsRunning());
        }
        fMain->StopVideo();
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

}  // namespace
