// The program itself on the emulated cameras: its device list and a timed
// shot through the real v4l2src.

#include "v4l2/EmulatedCamera.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Runs the built executable as a child process and judges it from outside, by its exit code,
// output, files and the camera's values. It opens no camera itself, so the program has the devices
// to itself.
class V4l2Program : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_EMULATOR();
        ASSERT_TRUE(dir_.isValid());
        // The program keeps its profile beside the executable: a copy of its own.
        ASSERT_TRUE(QFile::copy(QStringLiteral(LENSORA_EXECUTABLE), Program()));
    }

    QString Program() const { return dir_.filePath(QStringLiteral("Lensora")); }

    // Runs the program with `arguments`; its exit code (-1 when it did not end).
    int Run(const QStringList &arguments, int timeoutMs = 20000) {
        QProcess process;
        process.setWorkingDirectory(dir_.path());
        process.start(Program(), arguments);
        // Also false when the program could not be started, so -1 covers that case too.
        const bool ended = process.waitForFinished(timeoutMs);
        // Read before a hanging program is killed, so a failure message can show what it had
        // printed. Each run replaces the texts of the one before.
        output_ = QString::fromUtf8(process.readAllStandardOutput());
        errors_ = QString::fromUtf8(process.readAllStandardError());
        if (!ended) {
            process.kill();
            // Waits for the killed process to end, as a QProcess should not be destroyed while its
            // process still runs.
            process.waitForFinished();
            return -1;
        }
        return process.exitCode();
    }

    QStringList Shots() const { return QDir(dir_.path()).entryList({QStringLiteral("shot_*.bmp")}, QDir::Files); }

    QTemporaryDir dir_;
    QString output_;
    QString errors_;
};

TEST_F(V4l2Program, ListsTheEmulatedCamerasAsRowsOneAndTwoTakeThem) {
    ASSERT_EQ(Run({QStringLiteral("-list_devices")}), 0) << errors_.toStdString();
    const QString webcam = QStringLiteral(
        "Emulated USB Webcam\n"
        "\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 1920X1080, 16 bits\n"
        "\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 1280X720, 16 bits\n"
        "\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits\n"
        "\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 320X240, 16 bits\n"
        "\tMajor Type: Video - Sub Type: MJPG Format: VideoInfo MJPG 1920X1080, 24 bits\n"
        "\tMajor Type: Video - Sub Type: MJPG Format: VideoInfo MJPG 1280X720, 24 bits\n"
        "\tMajor Type: Video - Sub Type: MJPG Format: VideoInfo MJPG 640X480, 24 bits\n"
        "\tMajor Type: Video - Sub Type: MJPG Format: VideoInfo MJPG 320X240, 24 bits\n");
    // One unbroken block is searched for, so a format that is missing, added or out of order makes
    // it fail.
    EXPECT_TRUE(output_.contains(webcam)) << output_.toStdString();
    EXPECT_TRUE(output_.contains(QStringLiteral("Emulated Capture Card\n\tMajor Type: Video - Sub Type: YUY2 Format: "
                                                "VideoInfo YUY2 1920X1080, 16 bits\n")));
}

TEST_F(V4l2Program, TakesATimedShotOfEachFormatThroughV4l2src) {
    for (const char *format : {"MJPG Format: VideoInfo MJPG 1280X720, 24 bits",
                               "YUY2 Format: VideoInfo YUY2 640X480, 16 bits"}) {
        SCOPED_TRACE(format);
        // Shots of the previous format would otherwise be counted below, where exactly one is
        // expected.
        for (const QString &shot : Shots()) QFile::remove(dir_.filePath(shot));
        // Both places are filled by a single arg call, so a percent sign in the folder's path is
        // not taken for another place.
        const QString parameters = QStringLiteral(
            "-parameters=1=Emulated USB Webcam&2=Major Type: Video - Sub Type: %1&11=1&15=0&19=%2/shot_*")
                                       .arg(QLatin1String(format), dir_.path());
        ASSERT_EQ(Run({parameters, QStringLiteral("-screenshot=1000")}), 0) << errors_.toStdString();
        const QStringList shots = Shots();
        // Fatal, because first() needs a list that is not empty.
        ASSERT_EQ(shots.size(), 1);
        const QImage shot(dir_.filePath(shots.first()));
        // The size tells the formats apart: had the program ignored the asked format, at least one
        // of the two passes would fail.
        EXPECT_EQ(shot.size(), QString(format).startsWith("MJPG") ? QSize(1280, 720) : QSize(640, 480));
        // The colour bars: white at the left, black at the right.
        EXPECT_GT(qRed(shot.pixel(10, shot.height() * 3 / 4)), 200);
        EXPECT_LT(qRed(shot.pixel(shot.width() - 10, shot.height() * 3 / 4)), 40);
    }
}

// The emulator keeps a camera's values from one run of the program to the
// next, as a camera does while plugged in.
QString CameraValue(const QString &name) {
    // Gives the tool's whole line without its line end, such as "brightness: -20", so callers
    // compare with the name included. When the tool does not run the result is empty and the
    // comparison fails.
    QProcess process;
    process.start(QStringLiteral("v4l2-ctl"), {"-d", "/dev/video0", "--get-ctrl=" + name});
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The place left open is the folder for the shot, which differs from test to test.
const QString kWebcamShot = QStringLiteral(
    "-parameters=1=Emulated USB Webcam&2=Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 "
    "bits&11=1&15=0&19=%1/shot_*");

// The webcam's values as the emulator starts it.
void ResetWebcam() {
    // The order matters: exposure_time_absolute is inactive while auto_exposure is 3, so manual
    // mode comes first, then the time, then the automatic mode again. Only the controls these
    // tests change are put back.
    ASSERT_EQ(RunV4l2Ctl({"-d", "/dev/video0", "--set-ctrl=brightness=0", "--set-ctrl=auto_exposure=1"}), 0);
    ASSERT_EQ(RunV4l2Ctl({"-d", "/dev/video0", "--set-ctrl=exposure_time_absolute=250"}), 0);
    ASSERT_EQ(RunV4l2Ctl({"-d", "/dev/video0", "--set-ctrl=auto_exposure=3"}), 0);
}

// Ten pixels from the right edge, three quarters down: 630, 360 in a 640 x 480 shot.
int BlackBarLevel(const QImage &shot) { return qRed(shot.pixel(shot.width() - 10, shot.height() * 3 / 4)); }

TEST_F(V4l2Program, ControlOptionsApplyForTheRunAndABadOneIsReported) {
    // The second option has one dash, capitals and a differently written control name, and must
    // still be understood. The dollar sign marks a hexadecimal number: $64 is 6 x 16 + 4 = 100,
    // the exposure time expected below.
    ASSERT_EQ(Run({kWebcamShot.arg(dir_.path()), QStringLiteral("--control=brightness=40"),
                   QStringLiteral("-CONTROL=Auto_Exposure=1"), QStringLiteral("--control=exposure_time_absolute=$64"),
                   QStringLiteral("-screenshot=1200")}),
              0)
        << errors_.toStdString();
    ASSERT_EQ(Shots().size(), 1);
    // The black bar is at 16 by default, and 16 + 40 = 56.
    EXPECT_NEAR(BlackBarLevel(QImage(dir_.filePath(Shots().first()))), 56, 4) << "the brightness of 40 is not seen";
    // The exposure time went after its partner's manual mode.
    EXPECT_EQ(CameraValue("exposure_time_absolute"), QStringLiteral("exposure_time_absolute: 100"));
    // For the run only: the profile keeps nothing of them.
    QFile profile(dir_.filePath(QStringLiteral("Lensora.ini")));
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(profile.readAll().contains("CameraControls"));

    // The values of the first run are still in the camera, so they are put back before the second
    // one.
    ResetWebcam();
    for (const QString &shot : Shots()) QFile::remove(dir_.filePath(shot));
    // Two bad options of different kinds in one run: a control the camera lacks and an option
    // without a value. Both must be reported, so the first must not end the checking, and the exit
    // code is 1 although the shot is made.
    EXPECT_EQ(Run({kWebcamShot.arg(dir_.path()), QStringLiteral("--control=zoom_absolute=2"),
                   QStringLiteral("--control=brightness"), QStringLiteral("-screenshot=800")}),
              1);
    EXPECT_TRUE(errors_.contains("The camera \"Emulated USB Webcam\" has no control \"zoom_absolute\"."))
        << errors_.toStdString();
    EXPECT_TRUE(errors_.contains("--control=brightness is not NAME=VALUE")) << errors_.toStdString();
    EXPECT_EQ(Shots().size(), 1) << "the shot is still taken";
}

TEST_F(V4l2Program, TheProfilesSectionIsAppliedAfterARestartInTheOrderPartnersNeed) {
    // This run makes the profile that the section is added to. The later run names no camera and
    // no folder, so it depends on what was kept here.
    ASSERT_EQ(Run({kWebcamShot.arg(dir_.path()), QStringLiteral("-screenshot=300")}), 0) << errors_.toStdString();
    QFile profile(dir_.filePath(QStringLiteral("Lensora.ini")));
    ASSERT_TRUE(profile.open(QIODevice::Append));
    // The manual value first, its automatic partner after: applying them as
    // written would be refused.
    profile.write("\r\n[CameraControls Emulated USB Webcam]\r\nexposure_time_absolute=123\r\nbrightness=-20\r\n"
                  "auto_exposure=1\r\nnot_a_number=x\r\n");
    // Closing writes out what is still buffered; the program started next has to find the whole
    // section.
    profile.close();

    ASSERT_EQ(Run({QStringLiteral("-screenshot=800")}), 0) << errors_.toStdString();
    // 123 can only have been taken after auto_exposure=1, although the profile names the time
    // first.
    EXPECT_EQ(CameraValue("exposure_time_absolute"), QStringLiteral("exposure_time_absolute: 123"));
    EXPECT_EQ(CameraValue("brightness"), QStringLiteral("brightness: -20"));
    // Written back as kept.
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    const QByteArray saved = profile.readAll();
    // Applying in another order must not reorder the section: it is compared in the order it was
    // written, line ends included.
    EXPECT_TRUE(saved.contains("[CameraControls Emulated USB Webcam]\r\nexposure_time_absolute=123\r\nbrightness=-20"
                               "\r\nauto_exposure=1\r\n"))
        << saved.toStdString();
    ResetWebcam();
}

TEST_F(V4l2Program, ListsEachCamerasControlsUnderItsFormats) {
    ASSERT_EQ(Run({QStringLiteral("-list_devices"), QStringLiteral("--controls")}), 0) << errors_.toStdString();
    // Formats are indented by one tab and controls by two. Searching for both lines together shows
    // that the controls start right after the camera's last format.
    EXPECT_TRUE(output_.contains(QStringLiteral(
        "\tMajor Type: Video - Sub Type: MJPG Format: VideoInfo MJPG 320X240, 24 bits\n"
        "\t\tbrightness int min=-64 max=64 step=1 default=0 value=0\n")))
        << output_.toStdString();
    // Items are written as value:caption with a bar between them, and the menu's holes at 0 and 2
    // do not appear.
    EXPECT_TRUE(output_.contains(QStringLiteral(
        "\t\tauto_exposure menu min=0 max=3 step=1 default=3 value=3 flags=automatic menu=1:Manual Mode|3:Aperture "
        "Priority Mode\n")));
    EXPECT_TRUE(output_.contains(QStringLiteral(
        "\t\texposure_time_absolute int min=3 max=2047 step=1 default=250 value=250 flags=inactive\n")));
    EXPECT_TRUE(output_.contains(QStringLiteral("Emulated Capture Card\n")));
    // The virtual cameras have none; without --controls nobody has any.
    const QString virtualCamera = output_.mid(output_.indexOf("Virtual Camera 1"));
    // The text searched runs from the first virtual camera to the end of the output, so this
    // counts on no camera with controls being listed after it.
    EXPECT_FALSE(virtualCamera.contains("\t\t")) << virtualCamera.toStdString();
    ASSERT_EQ(Run({QStringLiteral("-list_devices")}), 0);
    // Two tabs in a row appear only before a control, so none may be left in the plain list.
    EXPECT_FALSE(output_.contains("\t\t"));
}

}  // namespace
