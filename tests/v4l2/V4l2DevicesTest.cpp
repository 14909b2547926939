// The emulated cameras through GStreamer's real v4l2 provider and v4l2src:
// the list with real-shaped caps, and the live view of both formats.

#include "v4l2/EmulatedCamera.h"

#include "base/LensoraError.h"

namespace {

using V4l2Devices = EmulatedCameraTest;

TEST_F(V4l2Devices, ListsTheWebcamWithItsDiscreteSizesAndTheCaptureCardsStepwiseOnes) {
    const auto &devices = backend_->Devices();
    QStringList webcamFormats;
    for (const VideoFormat &format : devices[static_cast<std::size_t>(webcam_)].formats)
        webcamFormats << FormatDescription(format) + QStringLiteral(" @%1/%2").arg(format.frameRateNumerator).arg(format.frameRateDenominator);
    const QString prefix = QStringLiteral("Major Type: Video - Sub Type: ");
    EXPECT_EQ(webcamFormats, QStringList({
        prefix + "YUY2 Format: VideoInfo YUY2 1920X1080, 16 bits @5/1",
        prefix + "YUY2 Format: VideoInfo YUY2 1280X720, 16 bits @30/1",
        prefix + "YUY2 Format: VideoInfo YUY2 640X480, 16 bits @30/1",
        prefix + "YUY2 Format: VideoInfo YUY2 320X240, 16 bits @30/1",
        prefix + "MJPG Format: VideoInfo MJPG 1920X1080, 24 bits @30/1",
        prefix + "MJPG Format: VideoInfo MJPG 1280X720, 24 bits @30/1",
        prefix + "MJPG Format: VideoInfo MJPG 640X480, 24 bits @30/1",
        prefix + "MJPG Format: VideoInfo MJPG 320X240, 24 bits @30/1",
    }));
    // The webcam's metadata node offers no picture: one entry per camera.
    int webcams = 0;
    for (const CaptureDevice &device : devices) webcams += device.name == kWebcam ? 1 : 0;
    EXPECT_EQ(webcams, 1);

    // Sizes in steps of 16 x 8 from 64 x 64 to 1920 x 1080: the common sizes inside.
    const int card = backend_.IndexOf(kCaptureCard);
    ASSERT_GE(card, 0);
    QStringList cardSizes;
    for (const VideoFormat &format : devices[static_cast<std::size_t>(card)].formats)
        cardSizes << QStringLiteral("%1 %2x%3").arg(format.subType).arg(format.width).arg(format.height);
    EXPECT_TRUE(cardSizes.contains("YUY2 1920x1080")) << cardSizes.join(", ").toStdString();
    EXPECT_TRUE(cardSizes.contains("YUY2 640x480"));
    EXPECT_FALSE(cardSizes.contains("YUY2 1366x768")) << "1366 is no multiple of 16";
}

TEST_F(V4l2Devices, StreamsMjpegAndYuyvThroughTheRealSource) {
    const auto &formats = backend_->Devices()[static_cast<std::size_t>(webcam_)].formats;
    for (const QString &subType : {QStringLiteral("MJPG"), QStringLiteral("YUY2")}) {
        SCOPED_TRACE(subType.toStdString());
        int chosen = -1;
        for (std::size_t i = 0; i < formats.size(); ++i) {
            if (formats[i].subType == subType && formats[i].width == 640) chosen = static_cast<int>(i);
        }
        ASSERT_GE(chosen, 0);
        backend_->Start(webcam_, chosen);
        // A second of frames at 30 fps, give or take the start.
        const int before = backend_.frameCount;
        ASSERT_TRUE(WaitUntil([&] { return backend_.frameCount >= before + 20; }, 5000))
            << backend_.frameCount - before << " frames; errors: " << backend_.errors.join("; ").toStdString();
        EXPECT_EQ(backend_.lastFrame.size(), QSize(640, 480));
        backend_->Stop();  // the kept frame's buffer is orphaned: the next start may open the device
    }
    EXPECT_TRUE(backend_.errors.isEmpty()) << backend_.errors.join("; ").toStdString();
}

TEST_F(V4l2Devices, AVirtualCameraHasNoControlsAndTheWebcamStillStreams) {
    const int virtualCamera = backend_.IndexOf(QStringLiteral("Virtual Camera 1"));
    ASSERT_GE(virtualCamera, 0);
    const std::unique_ptr<CameraControls> none = backend_->OpenControls(virtualCamera);
    EXPECT_TRUE(none->Controls().empty());
    EXPECT_EQ(none->NoControlsText(), QStringLiteral("The camera \"Virtual Camera 1\" has no controls."));
    EXPECT_THROW(none->Set(QStringLiteral("brightness"), 1), LensoraError);
    EXPECT_THROW(backend_->OpenControls(-1), LensoraError);

    backend_->Start(virtualCamera, -1);
    EXPECT_TRUE(backend_.WaitForNextFrame());
    backend_->Stop();
}

}  // namespace
