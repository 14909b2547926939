// The main window's camera controls command on a virtual camera (which has no
// controls), and the kept values' way through a profile save and load.

#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/ParameterRows.h"
#include "app/Profiles.h"
#include "app/uMain.h"
#include "capture/CaptureTestSupport.h"
#include "controls/CameraControlsWindow.h"
#include "localization/Language.h"
#include "support/TestCams.h"
#include "support/WindowsFixture.h"
#include "video/VideoWindow.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

namespace {

// Runs the camera controls command, the profile round trip of the kept values and the naming of
// cameras against the real main window. The setup picks the virtual camera by its name in the
// Device row, refreshes the list and applies the rows, so a test starts with a chosen camera. Kept
// values live in fMain->CameraSettings, which SaveProfile writes and LoadProfile fills again. The
// tests end by checking that no error was recorded on the way.
class CameraControlsCommand : public RecordingWindowsFixture {
protected:
    void SetUp() override {
        RecordingWindowsFixture::SetUp();
        SetParamText(Row::Device, QStringLiteral("Virtual Camera 1"));
        fMain->acRefreshExecute();
        fMain->ApplyParameters();
    }
};

TEST_F(CameraControlsCommand, F8ShowsTheWindowWhichSaysTheVirtualCameraHasNoControls) {
    const QList<QAction *> items = fMain->miMainMenu->actions();
    // A controls item missing from the menu gives -1 and fails here, as the right side is at least
    // 0.
    EXPECT_EQ(items.indexOf(fMain->miCameraControls), items.indexOf(fMain->miRecord) + 1);
    EXPECT_EQ(fMain->acCameraControls->shortcut(), QKeySequence(Qt::Key_F8));
    SetLanguage(QStringLiteral("Fre"));
    EXPECT_EQ(MenuItemCaption(fMain->miCameraControls), QStringLiteral("Réglages de la caméra"));
    // English has to be back before the window opens: its status text is compared in English
    // below.
    SetLanguage(QStringLiteral("Eng"));
    EXPECT_EQ(MenuItemCaption(fMain->miCameraControls), QStringLiteral("Camera Controls"));

    RunGuarded([] { fMain->acCameraControls->trigger(); });
    // The lines below dereference the pointer, so a missing window must end the test here.
    ASSERT_NE(fMain->CameraControlsWindow, nullptr);
    EXPECT_TRUE(fMain->CameraControlsWindow->isVisible());
    EXPECT_EQ(fMain->CameraControlsWindow->StatusText(), QStringLiteral("The camera \"Virtual Camera 1\" has no controls."));

    // Nothing else minds: the view starts and shows frames with the window open.
    fMain->acStartExecute();
    EXPECT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); }));
    fMain->StopVideo();
    fMain->CameraControlsWindow->close();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(CameraControlsCommand, KeptValuesGoIntoTheProfileAndComeBackWithIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.ini"));
    fMain->CameraSettings.Remember(QStringLiteral("Cam One"), QStringLiteral("auto_exposure"), 1);
    fMain->CameraSettings.Remember(QStringLiteral("Cam One"), QStringLiteral("exposure_time_absolute"), 90);
    SaveProfile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is opened without text translation, so the CR LF line ends are compared as written.
    // Keys stand in the order they were remembered.
    EXPECT_TRUE(file.readAll().contains("[CameraControls Cam One]\r\nauto_exposure=1\r\nexposure_time_absolute=90\r\n"));

    // Emptied first, so that the values found after the load can only come from the file.
    fMain->CameraSettings.Forget(QStringLiteral("Cam One"));
    EXPECT_TRUE(fMain->CameraSettings.Of(QStringLiteral("Cam One")).empty());
    LoadProfile(path, true);
    EXPECT_EQ(fMain->CameraSettings.Of(QStringLiteral("Cam One")),
              (std::vector<ControlSetting>{{"auto_exposure", 1}, {"exposure_time_absolute", 90}}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// Twins keep their values apart: each one's section is named as row 1 names
// it; a camera whose name is its own keeps the plain name.
TEST_F(CameraControlsCommand, TwinsKeepTheirValuesInSectionsOfTheirOwn) {
    SetTestCams("twins");
    fMain->acRefreshExecute();
    struct Case {
        int device;
        QString key;
    };
    // Devices 0 and 2 share the name "Virtual Camera 1", so both get " @ " and their path added;
    // device 1 has no twin.
    const Case cases[] = {{0, QStringLiteral("Virtual Camera 1 @ testcam:0")},
                          {1, QStringLiteral("Virtual Camera 2")},
                          {2, QStringLiteral("Virtual Camera 1 @ testcam:2")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        fMain->VideoSourceDevice = c.device;
        EXPECT_EQ(fMain->ChosenCameraKey(), c.key);
    }
    // Back to the default cameras. With no twin left, device 0 loses the suffix again, which shows
    // that the key depends on the present list.
    SetTestCams(nullptr);
    fMain->acRefreshExecute();
    fMain->VideoSourceDevice = 0;
    EXPECT_EQ(fMain->ChosenCameraKey(), QStringLiteral("Virtual Camera 1"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

}  // namespace
