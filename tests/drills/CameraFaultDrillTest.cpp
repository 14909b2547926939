// Fault drills of cameras in the running program: a camera that fails to
// open, one that vanishes while streaming, and a profile naming a camera that
// is no longer attached. Each ends with one clear error, or with what the
// program does for a name it cannot find (start the last device listed);
// the program then rests without using the processor, and answers: the next
// camera starts.

#include "support/TestCams.h"
#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/Profiles.h"
#include "app/uMain.h"
#include "capture/CaptureTestSupport.h"
#include "drills/ResourceMeter.h"
#include "settings/SettingsMain.h"
#include "support/WindowsFixture.h"
#include "video/VideoWindow.h"

#include <QAction>
#include <QComboBox>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <iostream>
#include <ostream>

namespace {

const QString kYuy2Vga = QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits");
const QString kBrokenError = QStringLiteral(
    "The video device \"Broken Camera\" could not be opened: Could not open the camera: it does not answer.");
const QString kVanishedError =
    QStringLiteral("The video stream of \"Vanishing Camera\" failed: The camera was disconnected.");

// Chooses `camera` and the format, and lists the devices, as a user does in
// the settings.
void Choose(const QString &camera) {
    SetParamText(Row::Device, camera);
    SetParamText(Row::Format, kYuy2Vga);
    fMain->acRefreshExecute();
    fMain->ApplyParameters();
}

// A profile saved with `camera` in row 1, loaded as a whole.
void LoadProfileChoosing(const QString &camera, const QString &path) {
    QStringList values = FormSettings->DefaultSettings;
    values[1] = camera;
    values[2] = kYuy2Vga;
    FormSettings->FillValueColumn(values);
    SaveProfile(path);
    FormSettings->FillValueColumn(FormSettings->DefaultSettings);
    LoadProfile(path, true);
}

// A command as the user gives it: what it raises goes to the error handler.
void Press(QAction *action) {
    RunGuarded([action] { action->trigger(); });
}

QString SourceDeviceName() {
    const auto &devices = fMain->CaptureGraph->Devices();
    const int index = fMain->VideoSourceDevice;
    return index >= 0 && index < static_cast<int>(devices.size()) ? devices[static_cast<size_t>(index)].name
                                                                   : QString();
}

// The processor time the whole process takes while its event loop runs for
// `ms` with nothing to do.
double CpuSecondsWhileIdle(int ms) {
    const double start = ResourceMeter::ProcessCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return ResourceMeter::ProcessCpuSeconds() - start;
}

struct CameraFault {
    const char *name;
    // Chooses the camera; `folder` is the test's own.
    std::function<void(const QString &folder)> choose;
    QString opened;      // the device the start opens; none: the view waits for the camera
    bool failsAtStart;   // else it fails while streaming, or waits
    QString error;       // none while it waits
};

void PrintTo(const CameraFault &row, std::ostream *out) { *out << row.name; }

const CameraFault kCameraFaults[] = {
    {"broken_camera", [](const QString &) { Choose(QStringLiteral("Broken Camera")); },
     QStringLiteral("Broken Camera"), true, kBrokenError},
    {"vanishing_camera", [](const QString &) { Choose(QStringLiteral("Vanishing Camera")); },
     QStringLiteral("Vanishing Camera"), false, kVanishedError},
    // A name the list does not hold chooses nothing, and nothing else is
    // opened in its place: the view waits for that camera, quietly.
    {"camera_of_the_profile_unplugged",
     [](const QString &folder) {
         LoadProfileChoosing(QStringLiteral("Unplugged Camera"), folder + QStringLiteral("/unplugged.ini"));
         EXPECT_EQ(fMain->VideoCapFilters->currentIndex(), -1);
     },
     QString(), false, QString()},
};

class CameraFaultDrill : public RecordingWindowsFixture, public testing::WithParamInterface<CameraFault> {
protected:
    QTemporaryDir dir;

    void SetUp() override {
        // Read by the device probe the main window makes as it starts.
        SetTestCams("broken,vanishing");
        RecordingWindowsFixture::SetUp();
        fMain->ProfileFileName = dir.filePath(QStringLiteral("current.ini"));
        fMain->show();
    }
    void TearDown() override {
        RecordingWindowsFixture::TearDown();
        SetTestCams(nullptr);
    }
};

TEST_P(CameraFaultDrill, EndsWithOneClearErrorThenRestsAndAnswers) {
    const CameraFault &row = GetParam();
    fMain->acRefreshExecute();
    ASSERT_EQ(fMain->VideoCapFilters->count(), 4) << "no fault cameras: is GST_PLUGIN_PATH=<build>/testcams set?";
    row.choose(dir.path());
    const QString chosen = GetParamText(Row::Device);

    Press(fMain->acStart);
    EXPECT_EQ(SourceDeviceName(), row.opened);
    if (row.failsAtStart) {
        // The view reads "Stop"; the next press returns to the stopped state.
        EXPECT_EQ(errors, QStringList{row.error});
        EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Stop"));
        EXPECT_FALSE(fMain->CaptureGraph->IsRunning());
        EXPECT_FALSE(fMain->acScreenshot->isEnabled());
    } else if (row.opened.isEmpty()) {
        EXPECT_TRUE(fMain->WaitingForCamera());
        EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Stop"));
        EXPECT_FALSE(fMain->CaptureGraph->IsRunning());
        EXPECT_FALSE(fMain->acScreenshot->isEnabled());
    } else {
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        EXPECT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); })) << "no frame";
        ASSERT_TRUE(WaitUntil([this] { return !errors.isEmpty(); }, 10000)) << "the stream did not fail";
        DrainEvents();
        EXPECT_EQ(errors, QStringList{row.error});
        EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Start"));
        EXPECT_FALSE(fMain->CaptureGraph->IsRunning());
        EXPECT_TRUE(fMain->VideoWindow->Frame().isNull());
    }
    EXPECT_EQ(GetParamText(Row::Device), chosen);   // the choice stays as it was made

    // At rest: a busy loop would take a whole second of processor time.
    const double cpuSeconds = CpuSecondsWhileIdle(1000);
    std::cout << "[ measured ] " << row.name << ": " << cpuSeconds << " s CPU in 1 s after the error" << std::endl;
    EXPECT_LT(cpuSeconds, 0.3);
    EXPECT_EQ(errors.size(), row.error.isEmpty() ? 0 : 1) << "reported again: " << errors.join(u'|').toStdString();

    // It answers: back to stopped, then another camera starts.
    if (fMain->acStart->text() == QStringLiteral("Stop")) Press(fMain->acStart);
    EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Start"));
    Choose(QStringLiteral("Virtual Camera 2"));
    Press(fMain->acStart);
    EXPECT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); })) << "no frame from the next camera";
    EXPECT_EQ(SourceDeviceName(), QStringLiteral("Virtual Camera 2"));
    EXPECT_EQ(errors.size(), row.error.isEmpty() ? 0 : 1) << errors.join(u'|').toStdString();
    fMain->StopVideo();
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraFaultDrill, testing::ValuesIn(kCameraFaults),
                         [](const testing::TestParamInfo<CameraFault> &info) { return std::string(info.param.name); });

}  // namespace
