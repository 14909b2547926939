// The main window on the emulated webcam pulled out while it streams and
// plugged back in: through the real v4l2 stack the source reports its end
// before the list does, and the view still waits, without a box, and comes
// back by itself.

#include "v4l2/EmulatedCamera.h"

#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "support/WindowsFixture.h"
#include "video/VideoWindow.h"

#include <QElapsedTimer>

#include <iostream>

namespace {

class V4l2ViewComesBack : public RecordingWindowsFixture {
protected:
    void SetUp() override {
        REQUIRE_EMULATOR();
        RecordingWindowsFixture::SetUp();
        fMain->show();
    }
    static bool Streaming() { return fMain->CaptureGraph->IsRunning() && !fMain->VideoWindow->Frame().isNull(); }
    static bool WebcamListed() {
        for (const CaptureDevice &device : fMain->CaptureGraph->Devices())
            if (device.name == kWebcam) return true;
        return false;
    }
};

TEST_F(V4l2ViewComesBack, AfterTheWebcamIsPluggedInAgain) {
    SetParamText(Row::Device, kWebcam);
    SetParamInt(Row::AutoStart, 1);
    fMain->acRefreshExecute();
    fMain->ApplyParameters();
    ASSERT_TRUE(WaitUntil(Streaming, 8000));
    const QSize size = fMain->VideoWindow->Frame().size();
    const CaptureDevice webcam = fMain->CaptureGraph->Devices()[static_cast<size_t>(fMain->VideoSourceDevice)];
    EXPECT_FALSE(webcam.stableId.isEmpty());
    std::cout << "[ measured ] the webcam's stable id: " << webcam.stableId.toStdString() << std::endl;

    UnplugWebcam();
    ASSERT_TRUE(WaitUntil([] { return fMain->WaitingForCamera(); }, 8000)) << "not waiting";
    EXPECT_FALSE(fMain->CaptureGraph->IsRunning());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();

    ReplugWebcam();
    ASSERT_TRUE(WaitUntil(WebcamListed, 8000)) << "not listed again";
    QElapsedTimer sinceListed;
    sinceListed.start();
    ASSERT_TRUE(WaitUntil(Streaming, 8000)) << "not streaming again";
    EXPECT_LT(sinceListed.elapsed(), 2000);
    EXPECT_EQ(fMain->VideoWindow->Frame().size(), size);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

}  // namespace
