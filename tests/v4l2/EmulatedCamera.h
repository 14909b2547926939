#pragma once
// The tests of this folder run under tests/v4l2emu (see tests/CMakeLists.txt):
// the emulated cameras "Emulated USB Webcam" (16 controls like a UVC webcam,
// MJPEG and YUYV) and "Emulated Capture Card" reach them through GStreamer's
// real v4l2 provider and v4l2src.

#include "capture/CaptureTestSupport.h"
#include "platform/capture/CameraControls.h"

#include <QProcess>

#include <csignal>
#include <unistd.h>

inline const QString kWebcam = QStringLiteral("Emulated USB Webcam");
inline const QString kCaptureCard = QStringLiteral("Emulated Capture Card");

// Skips a test that runs without the emulator around it.
#define REQUIRE_EMULATOR()                                                          \
    do {                                                                            \
        if (qEnvironmentVariableIsEmpty("UMOCKDEV_DIR"))                            \
            GTEST_SKIP() << "runs under tests/v4l2emu (ctest -R v4l2)";             \
    } while (false)

// The emulator runs this test program: it is the parent process. SIGUSR1
// unplugs the webcam, SIGUSR2 plugs it back.
inline void UnplugWebcam() { ::kill(getppid(), SIGUSR1); }
inline void ReplugWebcam() { ::kill(getppid(), SIGUSR2); }

// Another program on the camera: v4l2-ctl with `arguments`; its exit code.
inline int RunV4l2Ctl(const QStringList &arguments) {
    QProcess process;
    process.start(QStringLiteral("v4l2-ctl"), arguments);
    if (!process.waitForFinished(10000)) return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A back end that has read the devices, and the webcam's index in them.
class EmulatedCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_EMULATOR();
        backend_->RefreshDevices();
        webcam_ = backend_.IndexOf(kWebcam);
        ASSERT_GE(webcam_, 0) << "the real v4l2 provider did not list the emulated webcam";
    }

    // The webcam's control named `name`; fails the test when missing.
    static const CameraControl &Control(const CameraControls &controls, const QString &name) {
        const CameraControl *control = controls.Find(name);
        if (control == nullptr) throw std::runtime_error("no control " + name.toStdString());
        return *control;
    }

    RecordingBackend backend_;
    int webcam_ = -1;
};
