// The emulated webcam pulled out while its controls are open and it streams,
// and plugged back in.

#include "v4l2/EmulatedCamera.h"

#include "base/LensoraError.h"
#include "controls/CameraControlsWindow.h"

#include <QSlider>

namespace {

using V4l2Unplug = EmulatedCameraTest;

// Opens the webcam's controls in a window while the same webcam streams, unplugs it, and expects
// both the controls object and the window to report the loss. Writes and refreshes must then
// throw, while the last values stay readable. After replugging, a new controls object has to be
// opened before a write succeeds again.
TEST_F(V4l2Unplug, TheControlsSayTheCameraIsGoneAndOpenAgainOnceItIsBack) {
    std::unique_ptr<CameraControls> controls = backend_->OpenControls(webcam_);
    TfCameraControls window;
    window.SetControls(controls.get());
    window.show();
    bool gone = false;
    controls->SetChangeHandler([&](bool isGone) {
        // Latches: a later call with false cannot clear it, so the wait below cannot miss the
        // loss.
        gone = gone || isGone;
        window.CameraChanged(isGone);
    });
    backend_->Start(webcam_, -1);
    ASSERT_TRUE(backend_.WaitForNextFrame());

    UnplugWebcam();
    ASSERT_TRUE(WaitUntil([&] { return gone; }, 5000)) << "the controls did not notice";
    try {
        controls->Set(QStringLiteral("brightness"), 5);
        FAIL() << "a gone camera took a value";
    } catch (const LensoraError &error) {
        EXPECT_EQ(error.text(), DeviceGoneText(kWebcam));
    }
    EXPECT_THROW(controls->Refresh(), LensoraError);
    EXPECT_FALSE(controls->Controls().empty()) << "the last values stay to be shown greyed";
    // The window greys every row and says why; a slider moved now changes nothing.
    ASSERT_TRUE(WaitUntil([&] { return window.StatusText() == DeviceGoneText(kWebcam); }, 2000))
        << window.StatusText().toStdString();
    auto *brightness = window.findChild<QSlider *>(QStringLiteral("brightness"));
    ASSERT_NE(brightness, nullptr);
    EXPECT_FALSE(brightness->isEnabled());
    brightness->setValue(10);
    EXPECT_EQ(window.StatusText(), DeviceGoneText(kWebcam));
    // The window was given a bare pointer, so it must let go before controls.reset() destroys the
    // object.
    window.SetControls(nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !backend_.errors.isEmpty(); }, 8000)) << "the stream did not fail";
    controls.reset();

    ReplugWebcam();
    ASSERT_TRUE(WaitUntil(
        [&] {
            backend_->RefreshDevices();
            return backend_.IndexOf(kWebcam) >= 0;
        },
        5000));
    // The index is looked up again by name, because the list was rebuilt meanwhile.
    controls = backend_->OpenControls(backend_.IndexOf(kWebcam));
    EXPECT_EQ(controls->Set(QStringLiteral("brightness"), 5), 5);
}

}  // namespace
