// Recording the running stream of a virtual camera, read back as a player
// would read it.

#include "support/TestCams.h"
#include "CaptureTestSupport.h"
#include "RecordedFile.h"

#include "base/LensoraError.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace {

QString FormatText(const char *subType, int width, int height, int bits) {
    return FormatDescription({QString::fromLatin1(subType), width, height, bits, false});
}

// Seconds, at least and at most.
struct Span {
    double least;
    double most;
};

// Within 0.3 s of `span` (`per` items a second).
auto Within(Span span, double per = 1.0) {
    return testing::AllOf(testing::Ge(per * (span.least - 0.3)), testing::Le(per * (span.most + 0.3)));
}

class Recording : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { SetTestCams(nullptr); }

    // Starts the camera `name` in the format whose text is `format`.
    void StartCamera(const char *extras, const QString &name, const QString &format) {
        if (extras != nullptr) SetTestCams(extras);
        backend->RefreshDevices();
        const int device = backend.IndexOf(name);
        ASSERT_NE(device, -1) << "no virtual cameras: is GST_PLUGIN_PATH=<build>/testcams set?";
        int index = -1;
        const auto &formats = backend->Devices()[static_cast<size_t>(device)].formats;
        for (size_t i = 0; i < formats.size(); ++i)
            if (FormatDescription(formats[i]) == format) index = static_cast<int>(i);
        ASSERT_NE(index, -1);
        backend->Start(device, index);
        ASSERT_TRUE(backend.WaitForNextFrame());
    }

    // Starts a recording into `name` and waits until its first frame is written.
    void Record(const QString &name) {
        path = dir.filePath(name);
        backend->StartRecording(path, {[this] { ++started; }, [this](const QString &text) { failures << text; }});
        ASSERT_TRUE(backend->IsRecording());
        ASSERT_TRUE(WaitUntil([this] { return started > 0; })) << "no frame reached the file";
        sinceFirstFrame.start();
    }

    // How long the recording ran from its first frame, as seen just before
    // and just after `stop` (a loaded machine stretches both the wait and the
    // stop).
    template <typename Stop>
    Span Recorded(Stop stop) {
        const double least = sinceFirstFrame.elapsed() / 1000.0;
        stop();
        return {least, sinceFirstFrame.elapsed() / 1000.0};
    }
    Span StopRecording() {
        return Recorded([this] { backend->StopRecording(); });
    }

    // Lets the recording run for `ms` of the camera's time, the view going on.
    void RunFor(int ms) {
        QElapsedTimer clock;
        clock.start();
        WaitUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
    }

    RecordingBackend backend;
    QTemporaryDir dir;
    QString path;
    int started = 0;
    QStringList failures;
    QElapsedTimer sinceFirstFrame;
};

const QString kCamera1 = QStringLiteral("Virtual Camera 1");

// MJPEG goes into the file as the camera sent it: 30 fps for 3 s.
TEST_F(Recording, MjpegIsStoredAsItCameWithTheCamerasFrameTimes) {
    ASSERT_NO_FATAL_FAILURE(StartCamera(nullptr, kCamera1, FormatText("MJPG", 1920, 1080, 24)));
    ASSERT_NO_FATAL_FAILURE(Record(QStringLiteral("mjpeg.mkv")));
    RunFor(3000);
    const Span ran = StopRecording();
    EXPECT_FALSE(backend->IsRecording());
    EXPECT_TRUE(backend->IsRunning());
    const RecordedFile file = ReadRecording(path);
    EXPECT_TRUE(file.error.isEmpty()) << file;
    EXPECT_EQ(file.storedType, QStringLiteral("image/jpeg")) << file;
    EXPECT_EQ(file.width, 1920);
    EXPECT_EQ(file.height, 1080);
    EXPECT_THAT(file.containerSeconds, Within(ran)) << file;
    EXPECT_THAT(file.frameSeconds, Within(ran)) << file;
    EXPECT_THAT(file.frames, Within(ran, 30)) << file;
    EXPECT_EQ(MarkedCorners(file.firstFrame, IsRed), kTopLeftOnly);
    EXPECT_TRUE(failures.isEmpty() && backend.errors.isEmpty());
    EXPECT_TRUE(backend.WaitForNextFrame()) << "the view stopped";
}

// Raw frames are encoded to H.264; the picture is the camera's, unflipped.
TEST_F(Recording, RawFramesBecomeH264OfTheSourceSize) {
    ASSERT_NO_FATAL_FAILURE(StartCamera(nullptr, kCamera1, FormatText("YUY2", 640, 480, 16)));
    ASSERT_NO_FATAL_FAILURE(Record(QStringLiteral("raw.mkv")));
    RunFor(2000);
    const Span ran = StopRecording();
    const RecordedFile file = ReadRecording(path);
    EXPECT_TRUE(file.error.isEmpty()) << file;
    EXPECT_EQ(file.storedType, QStringLiteral("video/x-h264")) << file;
    EXPECT_EQ(file.width, 640);
    EXPECT_EQ(file.height, 480);
    EXPECT_THAT(file.containerSeconds, Within(ran)) << file;
    EXPECT_THAT(file.frames, Within(ran, 30)) << file;
    ASSERT_EQ(file.firstFrame.size(), QSize(640, 480));
    EXPECT_EQ(MarkedCorners(file.firstFrame, IsRed), kTopLeftOnly);
    EXPECT_TRUE(failures.isEmpty() && backend.errors.isEmpty());
}

// A second recording of the same stream starts at 0 again, and its file is
// complete after the stream's stop as after a stop of the recording alone.
TEST_F(Recording, AStopOfTheStreamCompletesTheFileAndANewRecordingStartsAtZero) {
    ASSERT_NO_FATAL_FAILURE(StartCamera(nullptr, kCamera1, FormatText("I420", 320, 240, 12)));
    ASSERT_NO_FATAL_FAILURE(Record(QStringLiteral("first.mkv")));
    RunFor(500);
    const Span firstRan = StopRecording();
    started = 0;
    ASSERT_NO_FATAL_FAILURE(Record(QStringLiteral("second.mkv")));
    RunFor(1000);
    const Span secondRan = Recorded([this] { backend->Stop(); });
    EXPECT_FALSE(backend->IsRecording());
    const RecordedFile first = ReadRecording(dir.filePath(QStringLiteral("first.mkv")));
    const RecordedFile second = ReadRecording(path);
    EXPECT_TRUE(first.error.isEmpty()) << first;
    EXPECT_TRUE(second.error.isEmpty()) << second;
    EXPECT_THAT(first.containerSeconds, Within(firstRan)) << first;
    EXPECT_THAT(second.containerSeconds, Within(secondRan)) << second;
    EXPECT_TRUE(failures.isEmpty() && backend.errors.isEmpty());
}

// An unplugged camera ends the stream: the recording up to then is a
// complete file, and only the stream's error is reported.
TEST_F(Recording, AVanishingCameraLeavesACompleteFile) {
    ASSERT_NO_FATAL_FAILURE(StartCamera("vanishing", QStringLiteral("Vanishing Camera"),
                                        FormatText("YUY2", 640, 480, 16)));
    ASSERT_NO_FATAL_FAILURE(Record(QStringLiteral("vanished.mkv")));
    ASSERT_TRUE(WaitUntil([&] { return !backend.errors.isEmpty(); }, 8000));
    EXPECT_FALSE(backend->IsRunning());
    EXPECT_FALSE(backend->IsRecording());
    const RecordedFile file = ReadRecording(path);
    EXPECT_TRUE(file.error.isEmpty()) << file;
    EXPECT_GT(file.containerSeconds, 1.0) << file;   // the camera streams 2 s in all
    EXPECT_LE(file.containerSeconds, 2.3) << file;
    EXPECT_EQ(backend.errors.size(), 1);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'|').toStdString();
}

// What cannot start raises one clear error, writes nothing and leaves the
// view running; a full disk ends the recording alone, once, keeping what
// was written.
TEST_F(Recording, FailuresEndTheRecordingAloneWithOneClearError) {
    EXPECT_THROW(backend->StartRecording(dir.filePath(QStringLiteral("stopped.mkv")), {}), LensoraError);
    ASSERT_NO_FATAL_FAILURE(StartCamera(nullptr, kCamera1, FormatText("YUY2", 640, 480, 16)));

    const QString missing = dir.filePath(QStringLiteral("missing/folder.mkv"));
    try {
        backend->StartRecording(missing, {});
        ADD_FAILURE() << "no error for a missing folder";
    } catch (const LensoraError &e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("The recording \"%1\" could not be started: ").arg(missing)))
            << e.text().toStdString();
    }
    EXPECT_FALSE(backend->IsRecording());
    EXPECT_FALSE(QFileInfo::exists(missing));

    ASSERT_NO_FATAL_FAILURE(Record(QStringLiteral("first.mkv")));
    EXPECT_THROW(backend->StartRecording(dir.filePath(QStringLiteral("second.mkv")), {}), LensoraError);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("second.mkv"))));
    backend->StopRecording();

    // Every write fails as on a full disk.
    backend->StartRecording(QStringLiteral("/dev/full"), {[this] { ++started; }, [this](const QString &text) { failures << text; }});
    ASSERT_TRUE(WaitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_FALSE(backend->IsRecording());
    ASSERT_TRUE(AwaitNewerFrames(*backend, 10));   // the view goes on, and no second report comes
    EXPECT_EQ(failures.size(), 1) << failures.join(u'|').toStdString();
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("The recording \"/dev/full\" failed and was stopped: ")))
        << failures[0].toStdString();
    EXPECT_TRUE(backend.errors.isEmpty()) << backend.errors.join(u'|').toStdString();
    EXPECT_TRUE(backend->IsRunning());
    EXPECT_TRUE(backend.WaitForNextFrame());
}

}  // namespace
