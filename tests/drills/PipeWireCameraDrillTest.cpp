// A camera reached through PipeWire, as desktops publish cameras now: a
// private PipeWire session (its own runtime folder and session bus) with a
// test camera node, started and ended by the test. The camera goes away while
// the view runs (its publisher killed, as when its service restarts): no box,
// the view waits, nothing crashes or hangs, and when the publisher is back
// under the same node name (a new object serial) the view streams again by
// itself. Skipped where PipeWire cannot run.

#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "base/LensoraError.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "capture/CaptureTestSupport.h"
#include "support/WindowsFixture.h"
#include "video/VideoWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <vector>

#include <sys/prctl.h>

namespace {

const QString kPipeWireCamera = QStringLiteral("PipeWire Test Camera");
const QString kNodeName = QStringLiteral("lensora-test-camera");

// The environment a PipeWire client reads, set for this process and its
// children while the session lives, and restored after.
class ScopedEnv {
public:
    void Set(const char *name, const QByteArray &value) {
        saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv(name, value);
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->wasSet) {
                qputenv(it->name, it->value);
            } else {
                qunsetenv(it->name);
            }
        }
    }

private:
    struct Saved {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> saved_;
};

class PipeWireSession {
public:
    // Empty when the session runs, else why it cannot.
    QString Start() {
        for (const char *tool : {"pipewire", "wireplumber", "dbus-daemon", "gst-launch-1.0", "gst-inspect-1.0"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
        }
        QProcess inspect;
        inspect.start(QStringLiteral("gst-inspect-1.0"), {"pipewiresrc"});
        if (!inspect.waitForFinished(30000) || inspect.exitCode() != 0)
            return QStringLiteral("GStreamer's pipewire plugin is not installed");
        if (!dir_.isValid()) return QStringLiteral("no temporary folder");
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QByteArray runtime = QFile::encodeName(dir_.path());
        env_.Set("XDG_RUNTIME_DIR", runtime);
        env_.Set("PIPEWIRE_RUNTIME_DIR", runtime);
        env_.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime + "/bus");
        env_.Set("DISABLE_RTKIT", "1");

        if (!Launch("dbus-daemon", {"--session", "--nofork", "--address=unix:path=" + dir_.filePath("bus")},
                    [this] { return QFile::exists(dir_.filePath("bus")); }))
            return QStringLiteral("the session bus did not start");
        if (!Launch("pipewire", {}, [this] { return QFile::exists(dir_.filePath("pipewire-0")); }))
            return QStringLiteral("pipewire did not start");
        if (!Launch("wireplumber", {}, [] { return true; })) return QStringLiteral("wireplumber did not start");
        publisher_ = LaunchPublisher();
        return publisher_ ? QString() : QStringLiteral("the test camera could not be published");
    }

    // The camera's node goes away, as when its publisher ends.
    void KillPublisher() {
        if (publisher_) {
            publisher_->kill();
            publisher_->waitForFinished(5000);
        }
    }
    // The same camera again: the same name and node name, a new serial.
    bool RestartPublisher() {
        publisher_ = LaunchPublisher();
        return publisher_ != nullptr;
    }

    // The session's daemons outlive the test and end with the test process:
    // GStreamer's pipewire plugin keeps a connection of its own after every
    // element is gone, and a daemon killed under it crashes the plugin's
    // thread.
    ~PipeWireSession() { KillPublisher(); }

private:
    bool Launch(const char *program, const QStringList &arguments, const std::function<bool()> &ready) {
        auto process = std::make_unique<QProcess>();
        process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(QString::fromLatin1(program), arguments);
        if (!process->waitForStarted(5000)) return false;
        QProcess *started = process.get();
        processes_.push_back(std::move(process));
        return WaitUntil([&] { return ready() || started->state() != QProcess::Running; }, 10000) &&
               started->state() == QProcess::Running;
    }

    QProcess *LaunchPublisher() {
        const QStringList pipeline = {
            "videotestsrc", "is-live=true", "pattern=ball", "!",
            "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1", "!", "pipewiresink", "mode=provide",
            // gst-launch joins its arguments and parses them again: quoted.
            QStringLiteral("stream-properties=\"props,media.class=Video/Source,node.name=%2,"
                           "node.description=(string)\\\"%1\\\"\"")
                .arg(kPipeWireCamera, kNodeName)};
        if (!Launch("gst-launch-1.0", pipeline, [] { return true; })) return nullptr;
        return processes_.back().get();
    }

    QTemporaryDir dir_;
    ScopedEnv env_;
    std::vector<std::unique_ptr<QProcess>> processes_;
    QProcess *publisher_ = nullptr;
};

class PipeWireCamera : public RecordingWindowsFixture {
protected:
    void SetUp() override {
        const QString why = session_.Start();
        if (!why.isEmpty()) GTEST_SKIP() << "PipeWire cannot run here: " << why.toStdString();
        RecordingWindowsFixture::SetUp();
        ASSERT_TRUE(WaitUntil(
            [] {
                fMain->acRefreshExecute();
                return fMain->VideoCapFilters->findText(kPipeWireCamera) >= 0;
            },
            15000))
            << "the test camera was not listed";
        SetParamText(Row::Device, kPipeWireCamera);
        SetParamText(Row::Format, QString());
        fMain->acRefreshExecute();
        fMain->ApplyParameters();
    }

    static bool Running() { return fMain->acStart->data().toInt() == 1; }

    PipeWireSession session_;
};

// One test: a process keeps its PipeWire connection, and with it the first
// session's camera list, to its end.
TEST_F(PipeWireCamera, StreamsWaitsWhenItsNodeGoesAwayAndStreamsAgainWhenItComesBack) {
    RunGuarded([] { fMain->acStart->trigger(); });
    ASSERT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); }, 10000));
    EXPECT_EQ(fMain->VideoWindow->Frame().size(), QSize(640, 480));
    // Minimized, the camera's buffers are only kept (copied out of PipeWire's
    // memory); restored, the newest of them shows at once.
    fMain->showNormal();
    ASSERT_TRUE(WaitUntil([] { return !fMain->VideoWindow->SeenSize().isEmpty(); }));
    fMain->showMinimized();
    ASSERT_TRUE(WaitUntil([] { return fMain->VideoWindow->SeenSize().isEmpty(); }));
    ASSERT_TRUE(AwaitNewerFrames(*fMain->CaptureGraph, 2));   // frames already on their way arrive
    const qint64 lastSeen = fMain->VideoWindow->Frame().cacheKey();
    ASSERT_TRUE(AwaitNewerFrames(*fMain->CaptureGraph, 10));
    EXPECT_EQ(fMain->VideoWindow->Frame().cacheKey(), lastSeen) << "a frame reached the minimized window";
    fMain->showNormal();
    ASSERT_TRUE(WaitUntil([&] { return fMain->VideoWindow->Frame().cacheKey() != lastSeen; }));
    EXPECT_EQ(fMain->VideoWindow->Frame().ToImage().size(), QSize(640, 480));
    // A frame held from before: it must stay readable after the source let go.
    const VideoFrame held = fMain->VideoWindow->Frame();
    const QImage before = held.ToImage();

    const CaptureDevice listed = fMain->CaptureGraph->Devices()[static_cast<size_t>(fMain->VideoSourceDevice)];
    EXPECT_EQ(listed.stableId, kNodeName) << "not the node name: " << listed.stableId.toStdString();

    session_.KillPublisher();
    ASSERT_TRUE(WaitUntil([] { return fMain->WaitingForCamera(); }, 10000)) << "not waiting after the camera went away";
    DrainEvents();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();   // no box
    EXPECT_FALSE(fMain->CaptureGraph->IsRunning());
    EXPECT_TRUE(fMain->WaitingLabel->isVisible());
    EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(fMain->acScreenshot->isEnabled());

    QImage after(held.size(), QImage::Format_RGB32);
    held.ConvertInto(after.bits(), after.bytesPerLine(), after.size());
    EXPECT_EQ(after, before);
    fMain->VideoWindow->grab();                    // a repaint
    RunGuarded([] { fMain->acScreenshotExecute(); });  // F6: no frame, no crash

    // Back under the same node name: it streams again by itself, soon after
    // it is listed.
    ASSERT_TRUE(session_.RestartPublisher());
    ASSERT_TRUE(WaitUntil(
        [] {
            for (const CaptureDevice &device : fMain->CaptureGraph->Devices())
                if (device.name == kPipeWireCamera) return true;
            return fMain->CaptureGraph->IsRunning();
        },
        15000))
        << "not listed again";
    QElapsedTimer sinceListed;
    sinceListed.start();
    ASSERT_TRUE(WaitUntil([] { return fMain->CaptureGraph->IsRunning() && !fMain->VideoWindow->Frame().isNull(); },
                          7000))
        << "not streaming again";
    EXPECT_LT(sinceListed.elapsed(), 2000);
    EXPECT_FALSE(fMain->WaitingForCamera());
    EXPECT_EQ(fMain->VideoWindow->Frame().size(), QSize(640, 480));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();

    // F2 ends it as always.
    RunGuarded([] { fMain->acStart->trigger(); });
    EXPECT_FALSE(Running());
}

}  // namespace
