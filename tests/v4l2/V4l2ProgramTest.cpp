// The program itself on the emulated cameras: its device list and a timed
// shot through the real v4l2src.

#include "v4l2/EmulatedCamera.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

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
        const bool ended = process.waitForFinished(timeoutMs);
        output_ = QString::fromUtf8(process.readAllStandardOutput());
        errors_ = QString::fromUtf8(process.readAllStandardError());
        if (!ended) {
            process.kill();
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
    EXPECT_TRUE(output_.contains(webcam)) << output_.toStdString();
    EXPECT_TRUE(output_.contains(QStringLiteral("Emulated Capture Card\n\tMajor Type: Video - Sub Type: YUY2 Format: "
                                                "VideoInfo YUY2 1920X1080, 16 bits\n")));
}

TEST_F(V4l2Program, TakesATimedShotOfEachFormatThroughV4l2src) {
    for (const char *format : {"MJPG Format: VideoInfo MJPG 1280X720, 24 bits",
                               "YUY2 Format: VideoInfo YUY2 640X480, 16 bits"}) {
        SCOPED_TRACE(format);
        for (const QString &shot : Shots()) QFile::remove(dir_.filePath(shot));
        const QString parameters = QStringLiteral(
            "-parameters=1=Emulated USB Webcam&2=Major Type: Video - Sub Type: %1&11=1&15=0&19=%2/shot_*")
                                       .arg(QLatin1String(format), dir_.path());
        ASSERT_EQ(Run({parameters, QStringLiteral("-screenshot=1000")}), 0) << errors_.toStdString();
        const QStringList shots = Shots();
        ASSERT_EQ(shots.size(), 1);
        const QImage shot(dir_.filePath(shots.first()));
        EXPECT_EQ(shot.size(), QString(format).startsWith("MJPG") ? QSize(1280, 720) : QSize(640, 480));
        // The colour bars: white at the left, black at the right.
        EXPECT_GT(qRed(shot.pixel(10, shot.height() * 3 / 4)), 200);
        EXPECT_LT(qRed(shot.pixel(shot.width() - 10, shot.height() * 3 / 4)), 40);
    }
}

}  // namespace
