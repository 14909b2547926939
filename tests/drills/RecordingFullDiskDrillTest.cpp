// Fault drill: recordings onto a disk with no room left (a small tmpfs of the
// test's own). A recording that cannot write its first byte leaves no file; one
// that fills the disk keeps what it wrote, as a file that plays. Either ends
// the recording alone, with one clear error, and the view goes on.

#include "capture/CaptureTestSupport.h"
#include "capture/RecordedFile.h"
#include "drills/DrillSupport.h"
#include "support/TestCams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class RecordingFullDiskDrill : public testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "the full-disk drill mounts a small tmpfs, which needs root; not run";
        disk = std::make_unique<SmallDisk>(dir.path(), 8 << 20);
        if (!disk->Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk->Error().toStdString() << ")";
        SetTestCams("webcam");
        backend->RefreshDevices();
        const int device = backend.IndexOf(QStringLiteral("Virtual Webcam"));
        ASSERT_NE(device, -1) << "no virtual cameras: is GST_PLUGIN_PATH=<build>/testcams set?";
        const auto &formats = backend->Devices()[static_cast<std::size_t>(device)].formats;
        int format = -1;
        for (std::size_t i = 0; i < formats.size(); ++i) {
            if (formats[i].subType == QLatin1String("MJPG") && formats[i].width == 640) format = static_cast<int>(i);
        }
        ASSERT_NE(format, -1);
        backend->Start(device, format);
        ASSERT_TRUE(backend.WaitForNextFrame());
    }
    void TearDown() override {
        backend->Stop();
        SetTestCams(nullptr);
        disk.reset();
    }

    // Fills the disk up to `leftBytes` below its size.
    void FillUp(qint64 leftBytes) {
        QFile filler(dir.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray chunk(64 * 1024, 'x');
        while (disk->UsedBytes() + chunk.size() + leftBytes <= (8 << 20) && filler.write(chunk) == chunk.size()) {
        }
        while (leftBytes == 0 && filler.write(chunk) > 0) {
        }
    }

    // Records into `name` until the recording fails; the failure texts.
    QStringList RecordUntilItFails(const QString &name) {
        path = dir.filePath(name);
        QStringList failures;
        backend->StartRecording(path, {[] {}, [&](const QString &text) { failures << text; }});
        EXPECT_TRUE(WaitUntil([&] { return !failures.isEmpty(); }, 20000)) << "the recording did not fail";
        EXPECT_FALSE(backend->IsRecording());
        WaitUntil([] { return false; }, 300);   // no second report
        return failures;
    }

    QTemporaryDir dir;
    std::unique_ptr<SmallDisk> disk;
    RecordingBackend backend;
    QString path;
};

TEST_F(RecordingFullDiskDrill, ARecordingOntoAFullDiskEndsWithOneErrorAndLeavesNoFile) {
    ASSERT_NO_FATAL_FAILURE(FillUp(0));
    const QStringList failures = RecordUntilItFails(QStringLiteral("full.mkv"));
    ASSERT_EQ(failures.size(), 1) << failures.join(u'|').toStdString();
    EXPECT_EQ(failures[0].toStdString(),
              QStringLiteral("The recording \"%1\" failed and was stopped: No space left on the resource.")
                  .arg(path)
                  .toStdString());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(backend.errors.isEmpty()) << backend.errors.join(u'|').toStdString();
    EXPECT_TRUE(backend.WaitForNextFrame()) << "the view stopped";
}

TEST_F(RecordingFullDiskDrill, ARecordingThatFillsTheDiskKeepsAFileThatPlays) {
    ASSERT_NO_FATAL_FAILURE(FillUp(1 << 20));
    const QStringList failures = RecordUntilItFails(QStringLiteral("filled.mkv"));
    ASSERT_EQ(failures.size(), 1) << failures.join(u'|').toStdString();
    RecordedFile file;
    gst_init(nullptr, nullptr);
    recorded_file_detail::Describe(path, file);
    recorded_file_detail::Decode(path, file);
    std::printf("full disk drill: %lld bytes kept, %d frames over %.2f s play, %.2f s in the header\n",
                static_cast<long long>(QFileInfo(path).size()), file.frames, file.frameSeconds, file.containerSeconds);
    EXPECT_GT(QFileInfo(path).size(), 512 << 10);
    EXPECT_GE(file.frames, 10) << file;
    EXPECT_TRUE(backend.errors.isEmpty()) << backend.errors.join(u'|').toStdString();
    EXPECT_TRUE(backend.WaitForNextFrame()) << "the view stopped";
}

}  // namespace
