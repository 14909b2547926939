// Fault drill of recordings: a process that records a virtual camera is
// killed (SIGKILL) at a random moment, a few times for each way of storing
// frames (MJPEG as it came, raw frames encoded to H.264). Every file it leaves
// plays, as far as a player gets, to within a second of the kill.
//
// The recording process is this test program itself, started again with only
// RecordingKillChild selected and the file, camera and format in variables.

#include "capture/CaptureTestSupport.h"
#include "capture/RecordedFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <unistd.h>

namespace {

const char kPathVariable[] = "LENSORA_DRILL_RECORDING";
const char kCameraVariable[] = "LENSORA_DRILL_CAMERA";
const char kFormatVariable[] = "LENSORA_DRILL_FORMAT";
const char kRecordingMark[] = "drill: recording";
const char kSeedVariable[] = "LENSORA_DRILL_SEED";

// The child: records until it is killed (or, should the drill itself die,
// until its parent is gone or half a minute has passed). A helper, not a
// test: it exists only in the process that the drill starts, so test lists
// never show it.
class RecordingKillChild : public testing::Test {
    void TestBody() override {
        const QString path = qEnvironmentVariable(kPathVariable);
        RecordingBackend backend;
        backend->RefreshDevices();
        const int device = backend.IndexOf(qEnvironmentVariable(kCameraVariable));
        ASSERT_NE(device, -1) << "no virtual cameras: is GST_PLUGIN_PATH=<build>/testcams set?";
        const auto &formats = backend->Devices()[static_cast<std::size_t>(device)].formats;
        int format = -1;
        for (std::size_t i = 0; i < formats.size(); ++i) {
            if (FormatDescription(formats[i]) == qEnvironmentVariable(kFormatVariable)) format = static_cast<int>(i);
        }
        ASSERT_NE(format, -1);
        backend->Start(device, format);
        ASSERT_TRUE(backend.WaitForNextFrame());
        bool started = false;
        backend->StartRecording(path, {[&] { started = true; }, [](const QString &text) {
                                           std::fprintf(stderr, "%s\n", qPrintable(text));
                                       }});
        ASSERT_TRUE(WaitUntil([&] { return started; }));
        std::printf("%s\n", kRecordingMark);
        std::fflush(stdout);
        const pid_t parent = getppid();
        WaitUntil([&] { return getppid() != parent; }, 30000);
    }
};
const bool kRecordingChildRegistered = [] {
    const char *path = std::getenv(kPathVariable);
    if (!path || !*path) return false;
    testing::RegisterTest("RecordingKillChild", "RecordsUntilKilled", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> RecordingKillChild * { return new RecordingKillChild; });
    return true;
}();

struct DrillCase {
    const char *name;
    const char *extras;   // LENSORA_TESTCAMS
    const char *camera;
    VideoFormat format;
};

void PrintTo(const DrillCase &drill, std::ostream *out) { *out << drill.name; }

class RecordingKillDrill : public testing::TestWithParam<DrillCase> {};

TEST_P(RecordingKillDrill, AFileKilledAtRandomPlaysToWithinASecondOfTheKill) {
    const DrillCase &drill = GetParam();
    bool seedGiven = false;
    quint32 seed = qEnvironmentVariable(kSeedVariable).toUInt(&seedGiven);
    if (!seedGiven) seed = QRandomGenerator::global()->generate();
    std::printf("recording kill drill: random seed %u (%s=%u replays it)\n", seed, kSeedVariable, seed);
    QRandomGenerator random(seed);
    SCOPED_TRACE("random seed " + std::to_string(seed));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int kKills = 4;
    double worstLossSeconds = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        const QString path = dir.filePath(QStringLiteral("killed%1.mkv").arg(kill));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kPathVariable), path);
        environment.insert(QString::fromLatin1(kCameraVariable), QString::fromLatin1(drill.camera));
        environment.insert(QString::fromLatin1(kFormatVariable), FormatDescription(drill.format));
        if (drill.extras != nullptr) environment.insert(QStringLiteral("LENSORA_TESTCAMS"), drill.extras);
        // A killed child leaves its temporary folders behind: here, not in the
        // system's.
        environment.insert(QStringLiteral("TMPDIR"), dir.path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=RecordingKillChild.RecordsUntilKilled")});
        ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
        bool recording = false;
        while (!recording) {
            if (!child.canReadLine()) {
                ASSERT_TRUE(child.waitForReadyRead(30000)) << "the child never started recording";
                continue;
            }
            recording = child.readLine().trimmed() == kRecordingMark;
        }
        // From the first frame in the file to the kill.
        QElapsedTimer recorded;
        recorded.start();
        QThread::usleep(1500000 + random.bounded(2500000u));
        child.kill();
        const double killedAfter = recorded.elapsed() / 1000.0;
        ASSERT_TRUE(child.waitForFinished());

        // Decoded as far as it goes: a killed file has no end.
        RecordedFile file;
        gst_init(nullptr, nullptr);
        recorded_file_detail::Decode(path, file);
        const double lost = killedAfter - file.frameSeconds;
        worstLossSeconds = std::max(worstLossSeconds, lost);
        std::printf("recording kill drill, %s: killed after %.2f s, %d frames over %.2f s play (%.2f s lost)\n",
                    drill.name, killedAfter, file.frames, file.frameSeconds, lost);
        std::fflush(stdout);
        EXPECT_LE(lost, 1.0) << file;
    }
    RecordProperty("worst_loss_ms", static_cast<int>(1000 * worstLossSeconds));
}

INSTANTIATE_TEST_SUITE_P(
    , RecordingKillDrill,
    testing::Values(DrillCase{"Mjpeg", "webcam", "Virtual Webcam", {QStringLiteral("MJPG"), 640, 480, 24, false}},
                    DrillCase{"H264", nullptr, "Virtual Camera 1", {QStringLiteral("YUY2"), 640, 480, 16, false}}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
