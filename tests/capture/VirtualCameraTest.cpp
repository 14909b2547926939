// The GStreamer back end against the virtual cameras of testcams/ (found
// through GST_PLUGIN_PATH, which the test environment sets).

#include "support/TestCams.h"
#include "CaptureTestSupport.h"

#include "base/LensoraError.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace {

const QString kCamera1 = QStringLiteral("Virtual Camera 1");
const QString kCamera2 = QStringLiteral("Virtual Camera 2");
const QString kCard = QStringLiteral("Virtual Capture Card");
const QString kWebcam = QStringLiteral("Virtual Webcam");
const QString kMono = QStringLiteral("Virtual Mono Camera");
const QString kThermal = QStringLiteral("Virtual Thermal Camera");

QString Text(const char *subType, int width, int height, int bits) {
    return FormatDescription({QString::fromLatin1(subType), width, height, bits, false});
}

// Each test chooses which optional cameras the plugin lists; it reads the
// variable at every refresh.
class VirtualCameras : public testing::Test {
protected:
    void ListCameras(const char *extras = nullptr) {
        if (extras == nullptr) {
            SetTestCams(nullptr);
        } else {
            SetTestCams(extras);
        }
        backend->RefreshDevices();
        camera1 = backend.IndexOf(kCamera1);
        ASSERT_NE(camera1, -1)
            << "no virtual cameras: is GST_PLUGIN_PATH=<build>/testcams set?";
    }
    void TearDown() override { SetTestCams(nullptr); }

    QStringList Names() {
        QStringList names;
        for (const CaptureDevice &device : backend->Devices()) names << device.name;
        return names;
    }

    RecordingBackend backend;
    int camera1 = -1;  // the first "Virtual Camera 1"
};

TEST_F(VirtualCameras, ListsEachCameraWithEveryFormatText) {
    ASSERT_NO_FATAL_FAILURE(ListCameras());
    ASSERT_EQ(Names(), (QStringList{kCamera1, kCamera2}));
    const QStringList expected[] = {
        {"Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits",
         "Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 1280X720, 16 bits",
         "Major Type: Video - Sub Type: YUY2 Format: VideoInfo2 YUY2 720X576, 16 bits",
         "Major Type: Video - Sub Type: MJPG Format: VideoInfo MJPG 1920X1080, 24 bits",
         "Major Type: Video - Sub Type: I420 Format: VideoInfo I420 320X240, 12 bits"},
        {"Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 320X240, 16 bits",
         "Major Type: Video - Sub Type: NV12 Format: VideoInfo NV12 1280X720, 12 bits"},
    };
    for (int i = 0; i < 2; ++i) {
        QStringList texts;
        for (const VideoFormat &format : backend->Devices()[i].formats)
            texts << FormatDescription(format);
        EXPECT_EQ(texts, expected[i]) << "device " << i;
    }
}

TEST_F(VirtualCameras, OptionalCamerasFollowTheDefaultOnes) {
    ASSERT_NO_FATAL_FAILURE(ListCameras("twins,broken,vanishing"));
    EXPECT_EQ(Names(), (QStringList{kCamera1, kCamera2, kCamera1, QStringLiteral("Broken Camera"),
                                    QStringLiteral("Vanishing Camera")}));
    // Twins are whole devices: same name, same formats.
    EXPECT_EQ(backend->Devices()[2].formats, backend->Devices()[0].formats);
    ASSERT_NO_FATAL_FAILURE(ListCameras("vanishing"));
    EXPECT_EQ(Names(), (QStringList{kCamera1, kCamera2, QStringLiteral("Vanishing Camera")}));
}

// Cameras shaped like real hardware: what each lists, and the nodes that
// offer nothing showable (an H.264-only node, an unknown raw format) left out.
TEST_F(VirtualCameras, CamerasShapedLikeRealHardwareListWhatCanBeShown) {
    struct Row {
        const char *extras;
        QStringList names;        // after the two default cameras
        QList<QStringList> texts;  // per listed extra camera
    };
    const QStringList webcamTexts{Text("YUY2", 640, 480, 16),   Text("YUY2", 1280, 720, 16),
                                  Text("YUY2", 1920, 1080, 16), Text("MJPG", 640, 480, 24),
                                  Text("MJPG", 1280, 720, 24),  Text("MJPG", 1920, 1080, 24)};
    const Row rows[] = {
        {"capture-card",
         {kCard},
         {{Text("YUY2", 720, 576, 16), Text("UYVY", 1280, 720, 16),
           Text("UYVY", 800, 600, 16), Text("UYVY", 720, 576, 16), Text("UYVY", 720, 480, 16),
           Text("UYVY", 640, 480, 16), Text("UYVY", 352, 288, 16), Text("UYVY", 320, 240, 16),
           Text("UYVY", 176, 144, 16), Text("UYVY", 160, 120, 16)}}},
        {"webcam", {kWebcam}, {webcamTexts}},
        {"mono",
         {kMono},
         {{Text("Y800", 1280, 1024, 8), Text("GRAY16_LE", 1280, 1024, 16), Text("Y800", 640, 512, 8)}}},
        {"rate-range", {kThermal}, {{Text("YUY2", 256, 192, 16)}}},
        {"unknown-format", {}, {}},
        {"unknown-format,webcam,rate-range", {kWebcam, kThermal}, {webcamTexts, {Text("YUY2", 256, 192, 16)}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.extras);
        ASSERT_NO_FATAL_FAILURE(ListCameras(row.extras));
        EXPECT_EQ(Names(), QStringList({kCamera1, kCamera2}) + row.names);
        for (int i = 0; i < row.texts.size() && 2 + i < static_cast<int>(backend->Devices().size()); ++i) {
            QStringList texts;
            for (const VideoFormat &format : backend->Devices()[2 + i].formats)
                texts << FormatDescription(format);
            EXPECT_EQ(texts, row.texts[i]) << row.names[i].toStdString();
        }
    }
    // The thermal camera's [ 0/1, 2147483647/1 ] is asked for at 60 fps.
    const VideoFormat &thermal = backend->Devices()[3].formats[0];
    EXPECT_EQ(thermal.frameRateNumerator * 1.0 / thermal.frameRateDenominator, 60.0);
}

// Every size that a capture card's ranges give starts, in that size.
TEST_F(VirtualCameras, EverySizeOfARangeStartsInThatSize) {
    ASSERT_NO_FATAL_FAILURE(ListCameras("capture-card"));
    const int card = backend.IndexOf(kCard);
    ASSERT_NE(card, -1);
    const std::vector<VideoFormat> formats = backend->Devices()[card].formats;
    for (int i = 0; i < static_cast<int>(formats.size()); ++i) {
        const QSize size(formats[i].width, formats[i].height);
        SCOPED_TRACE(FormatDescription(formats[i]).toStdString());
        backend->Start(card, i);
        ASSERT_TRUE(backend.WaitForNextFrame());
        EXPECT_EQ(backend.lastFrame.size(), size);
        const QImage grabbed = backend->GrabFrameRgb24();
        EXPECT_EQ(grabbed.size(), size);
        EXPECT_EQ(MarkedCorners(grabbed, IsBlue), kTopLeftOnly);
    }
    EXPECT_TRUE(backend.errors.isEmpty()) << backend.errors.join('\n').toStdString();
}

// Cameras encode JPEG from full-range pictures: black decodes as black.
TEST_F(VirtualCameras, MjpegBlackIsBlack) {
    ASSERT_NO_FATAL_FAILURE(ListCameras());
    backend->Start(camera1, 3);
    ASSERT_TRUE(backend.WaitForNextFrame());
    int darkest = 255;
    for (int y = 0; y < backend.lastFrame.height(); y += 7) {
        for (int x = 0; x < backend.lastFrame.width(); x += 7) {
            const QRgb p = backend.lastFrame.pixel(x, y);
            darkest = std::min(darkest, std::max({qRed(p), qGreen(p), qBlue(p)}));
        }
    }
    EXPECT_LE(darkest, 4);
}

struct FormatCase {
    const char *name;
    QString device;
    int formatIndex;  // -1: none chosen
    int width;
    int height;
    bool (*isMarker)(QRgb);
    const char *extras = nullptr;  // optional cameras to list
};

void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.name; }

class EveryFormat : public VirtualCameras, public testing::WithParamInterface<FormatCase> {};

// Raw, interlaced (deinterlaced), MJPEG (decoded) and planar formats all
// arrive upright, in their source size, as RGB32.
TEST_P(EveryFormat, DeliversUprightFramesOfTheSourceSize) {
    const FormatCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ListCameras(c.extras));
    backend->Start(backend.IndexOf(c.device), c.formatIndex);
    EXPECT_TRUE(backend->IsRunning());
    ASSERT_TRUE(backend.WaitForNextFrame());
    EXPECT_EQ(backend.lastFrame.format(), QImage::Format_RGB32);
    EXPECT_EQ(backend.lastFrame.size(), QSize(c.width, c.height));
    EXPECT_EQ(MarkedCorners(backend.lastFrame, c.isMarker), kTopLeftOnly);
    EXPECT_TRUE(backend.errors.isEmpty()) << backend.errors.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, EveryFormat,
    testing::Values(FormatCase{"Yuy2_640x480", kCamera1, 0, 640, 480, IsRed},
                    FormatCase{"Yuy2_1280x720", kCamera1, 1, 1280, 720, IsRed},
                    FormatCase{"Yuy2Interlaced_720x576", kCamera1, 2, 720, 576, IsRed},
                    FormatCase{"Mjpeg_1920x1080", kCamera1, 3, 1920, 1080, IsRed},
                    FormatCase{"I420_320x240", kCamera1, 4, 320, 240, IsRed},
                    FormatCase{"NoChoiceTakesTheLargestFluentFormat", kCamera1, -1, 1920, 1080, IsRed},
                    FormatCase{"Camera2Yuy2_320x240", kCamera2, 0, 320, 240, IsGreen},
                    FormatCase{"Camera2Nv12_1280x720", kCamera2, 1, 1280, 720, IsGreen},
                    FormatCase{"MonoGray8_1280x1024", kMono, 0, 1280, 1024, IsGrey, "mono"},
                    FormatCase{"MonoGray16_1280x1024", kMono, 1, 1280, 1024, IsGrey, "mono"},
                    FormatCase{"ThermalRateRange", kThermal, 0, 256, 192, IsYellow, "rate-range"},
                    FormatCase{"WebcamNoChoiceTakesMjpeg1080", kWebcam, -1, 1920, 1080, IsRed, "webcam"},
                    FormatCase{"CaptureCardNoChoice", kCard, -1, 1280, 720, IsBlue, "capture-card"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(VirtualCameras, ThePictureMoves) {
    ASSERT_NO_FATAL_FAILURE(ListCameras());
    backend->Start(camera1, 4);
    ASSERT_TRUE(backend.WaitForNextFrame());
    const QImage first = backend.lastFrame.copy();
    EXPECT_TRUE(WaitUntil([&] { return backend.lastFrame != first; }));
}

TEST_F(VirtualCameras, RestartsWithAnotherFormatAndStops) {
    ASSERT_NO_FATAL_FAILURE(ListCameras());
    backend->Start(camera1, 0);
    ASSERT_TRUE(backend.WaitForNextFrame());
    ASSERT_EQ(backend.lastFrame.size(), QSize(640, 480));

    // Start while running replaces the stream; nothing of the old one follows.
    backend->Start(camera1, 1);
    ASSERT_TRUE(backend.WaitForNextFrame());
    EXPECT_EQ(backend.lastFrame.size(), QSize(1280, 720));
    ASSERT_TRUE(backend.WaitForNextFrame());
    EXPECT_EQ(backend.lastFrame.size(), QSize(1280, 720));

    backend->Stop();
    EXPECT_FALSE(backend->IsRunning());
    EXPECT_TRUE(backend->GrabFrameRgb24().isNull());
    const int framesAtStop = backend.frameCount;
    DrainEvents();
    EXPECT_EQ(backend.frameCount, framesAtStop) << "a frame arrived after Stop";
    backend->Stop();  // stopping twice is harmless

    backend->Start(camera1, 4);
    ASSERT_TRUE(backend.WaitForNextFrame());
    EXPECT_EQ(backend.lastFrame.size(), QSize(320, 240));
    EXPECT_TRUE(backend.errors.isEmpty());
}

TEST_F(VirtualCameras, GrabsTheNewestFrameAsRgb24OfTheSourceSize) {
    ASSERT_NO_FATAL_FAILURE(ListCameras());
    EXPECT_TRUE(backend->GrabFrameRgb24().isNull());
    backend->Start(camera1, 1);
    ASSERT_TRUE(backend.WaitForNextFrame());
    const QImage grabbed = backend->GrabFrameRgb24();
    EXPECT_EQ(grabbed.format(), QImage::Format_RGB888);
    EXPECT_EQ(grabbed.size(), QSize(1280, 720));
    EXPECT_EQ(MarkedCorners(grabbed, IsRed), kTopLeftOnly);
}

TEST_F(VirtualCameras, StartWithoutADeviceOrFormatRaises) {
    ASSERT_NO_FATAL_FAILURE(ListCameras());
    struct Row {
        int device;
        int format;
        QString text;
    };
    const int count = static_cast<int>(backend->Devices().size());
    const Row rows[] = {
        {-1, 0, QStringLiteral("No video device has been chosen.")},
        {count, 0, QStringLiteral("No video device has been chosen.")},
        {camera1, 5, QStringLiteral("The video device \"Virtual Camera 1\" has no format 5.")},
        {camera1, -2, QStringLiteral("The video device \"Virtual Camera 1\" has no format -2.")},
    };
    for (const Row &row : rows) {
        backend->Start(camera1, 0);  // running before: a failed start leaves it stopped
        try {
            backend->Start(row.device, row.format);
            ADD_FAILURE() << "no error for " << row.device << ", " << row.format;
        } catch (const LensoraError &e) {
            EXPECT_EQ(e.text(), row.text);
        }
        EXPECT_FALSE(backend->IsRunning());
    }
}

TEST_F(VirtualCameras, BrokenCameraRaisesOneClearErrorAndLeavesAllUsable) {
    ASSERT_NO_FATAL_FAILURE(ListCameras("broken"));
    try {
        backend->Start(backend.IndexOf(QStringLiteral("Broken Camera")), 0);
        ADD_FAILURE() << "the broken camera started";
    } catch (const LensoraError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("The video device \"Broken Camera\" could not be "
                                           "opened: Could not open the camera: it does not answer."));
    }
    EXPECT_FALSE(backend->IsRunning());
    DrainEvents();
    EXPECT_TRUE(backend.errors.isEmpty()) << "reported twice: " << backend.errors.join('\n').toStdString();

    backend->Start(camera1, 0);
    EXPECT_TRUE(backend.WaitForNextFrame());
}

TEST_F(VirtualCameras, VanishingCameraReportsOnceAndEndsStopped) {
    ASSERT_NO_FATAL_FAILURE(ListCameras("vanishing"));
    backend->Start(backend.IndexOf(QStringLiteral("Vanishing Camera")), 0);
    ASSERT_TRUE(backend.WaitForNextFrame());
    ASSERT_TRUE(WaitUntil([&] { return !backend.errors.isEmpty(); }, 10000));
    EXPECT_FALSE(backend->IsRunning());
    EXPECT_TRUE(backend->GrabFrameRgb24().isNull());
    DrainEvents();
    EXPECT_EQ(backend.errors, QStringList{QStringLiteral(
                                  "The video stream of \"Vanishing Camera\" failed: The camera "
                                  "was disconnected.")});

    backend->Start(camera1, 0);
    EXPECT_TRUE(backend.WaitForNextFrame());
}

// A camera that stops delivering without a word is stopped, once, with an
// error, so the view never stays frozen while it says "Stop".
TEST_F(VirtualCameras, StallingCameraReportsOnceAndEndsStopped) {
    ASSERT_NO_FATAL_FAILURE(ListCameras("stalling"));
    backend->Start(backend.IndexOf(QStringLiteral("Stalling Camera")), 0);
    ASSERT_TRUE(backend.WaitForNextFrame());
    ASSERT_TRUE(WaitUntil([&] { return !backend.errors.isEmpty(); }, 15000));
    EXPECT_FALSE(backend->IsRunning());
    DrainEvents();
    EXPECT_EQ(backend.errors, QStringList{QStringLiteral(
                                  "The camera \"Stalling Camera\" stopped sending pictures.")});
}

// A back end whose frame handler only keeps the frame, so that nothing but the
// test decides at which size an MJPEG frame is first converted.
struct ShownAt {
    explicit ShownAt(QSize size)
        : backend(CreateCaptureBackend([this](const VideoFrame &frame) {
                      if (frames == 0) first = frame;
                      newest = frame;
                      ++frames;
                  },
                                       [this](const QString &text) { errors << text; })) {
        backend->RefreshDevices();
        backend->SetDisplaySize(size);
    }
    std::unique_ptr<CaptureBackend> backend;
    VideoFrame first;
    VideoFrame newest;
    int frames = 0;
    QStringList errors;
};

// 1920x1080 MJPEG shown at 480x270 (the streaming thread decodes it at a
// quarter of its size): the picture is the whole frame scaled down, upright,
// and a snapshot of the same frame still has every pixel.
TEST_F(VirtualCameras, MjpegShownSmallIsTheWholeFrameScaledDown) {
    ASSERT_NO_FATAL_FAILURE(ListCameras());
    ShownAt shown(QSize(480, 270));
    shown.backend->Start(camera1, 3);
    ASSERT_TRUE(WaitUntil([&] { return shown.frames > 0; }));
    const VideoFrame frame = shown.newest;
    QImage small(480, 270, QImage::Format_RGB32);
    frame.ConvertInto(small.bits(), small.bytesPerLine(), small.size());
    const QImage whole = frame.ToImage();
    ASSERT_EQ(whole.size(), QSize(1920, 1080));
    EXPECT_EQ(MarkedCorners(small, IsRed), kTopLeftOnly);
    const QImage reference = whole.scaled(small.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    long long difference = 0;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            const QRgb a = small.pixel(x, y), b = reference.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    }
    EXPECT_LT(double(difference) / (3.0 * small.width() * small.height()), 3.0);
    EXPECT_TRUE(shown.errors.isEmpty()) << shown.errors.join('\n').toStdString();
}

// Frames without Huffman tables show; frames cut short on the bus are skipped
// (never shown half grey) and never stop the stream.
TEST_F(VirtualCameras, GlitchyMjpegShowsOnlyWholeFramesAndGoesOn) {
    ASSERT_NO_FATAL_FAILURE(ListCameras("glitchy-mjpeg"));
    ShownAt shown(QSize(640, 480));
    shown.backend->Start(backend.IndexOf(QStringLiteral("Glitchy MJPEG Camera")), 0);
    int checked = 0;
    // Past the 3 s after which a stream of bad frames only would be reported.
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 4000) {
        const int seen = shown.frames;
        ASSERT_TRUE(WaitUntil([&] { return shown.frames > seen; }));
        const QImage picture = shown.newest.ToImage();
        // A cut frame decodes grey below the cut; the camera's ground is black.
        const QRgb bottom = picture.pixel(picture.width() - 2, picture.height() - 2);
        ASSERT_LT(qGray(bottom), 60) << "frame " << shown.frames << " is not whole";
        EXPECT_EQ(MarkedCorners(picture, IsRed), kTopLeftOnly);
        ++checked;
    }
    EXPECT_GT(checked, 10);
    EXPECT_TRUE(shown.backend->IsRunning());
    DrainEvents();
    EXPECT_TRUE(shown.errors.isEmpty()) << shown.errors.join('\n').toStdString();
}

// A camera whose frames never decode: nothing shows, one error after a few
// seconds, and the stream ends.
TEST_F(VirtualCameras, MjpegThatNeverDecodesReportsOnceAndEndsStopped) {
    ASSERT_NO_FATAL_FAILURE(ListCameras("garbled-mjpeg"));
    ShownAt shown(QSize(640, 480));
    shown.backend->Start(backend.IndexOf(QStringLiteral("Garbled MJPEG Camera")), 0);
    ASSERT_TRUE(WaitUntil([&] { return !shown.errors.isEmpty(); }, 15000));
    EXPECT_FALSE(shown.backend->IsRunning());
    DrainEvents();
    EXPECT_EQ(shown.frames, 0);
    EXPECT_EQ(shown.errors, QStringList{QStringLiteral(
                                "The camera \"Garbled MJPEG Camera\" sends pictures that cannot be decoded.")});
}

// While nothing is shown nothing is decoded: a frame that turns out not to
// decode when a snapshot takes it is black, not whatever memory held.
TEST_F(VirtualCameras, AnUndecodableFrameTakenUnseenIsBlack) {
    ASSERT_NO_FATAL_FAILURE(ListCameras("garbled-mjpeg"));
    ShownAt shown{QSize()};
    shown.backend->Start(backend.IndexOf(QStringLiteral("Garbled MJPEG Camera")), 0);
    // Nobody looks: the frames are kept for snapshots, the handler not called.
    QImage picture;
    ASSERT_TRUE(WaitUntil([&] { return !(picture = shown.backend->NewestFrame().ToImage()).isNull(); }));
    EXPECT_EQ(shown.frames, 0);
    ASSERT_EQ(picture.size(), QSize(640, 480));
    for (int y = 0; y < picture.height(); y += 37)
        for (int x = 0; x < picture.width(); x += 41) ASSERT_EQ(picture.pixel(x, y), 0xff000000u) << x << "," << y;
}

// While nothing is shown frames go no further than being kept: the handler
// is not called, yet a snapshot takes the camera's newest frame, and shown
// again the window has the newest frame at once, before the camera's next.
// Raw and MJPEG formats.
TEST_F(VirtualCameras, FramesKeptUnseenStayTheNewestAndShowAtOnce) {
    ASSERT_NO_FATAL_FAILURE(ListCameras());
    for (const int format : {0, 3}) {   // YUY2 640x480, MJPEG 1920x1080
        SCOPED_TRACE(format);
        ShownAt shown{QSize()};
        shown.backend->Start(camera1, format);
        QImage taken;
        ASSERT_TRUE(WaitUntil([&] { return !(taken = shown.backend->NewestFrame().ToImage()).isNull(); }));
        EXPECT_EQ(MarkedCorners(taken, IsRed), kTopLeftOnly);
        // The ball moves: a later snapshot is a later frame.
        ASSERT_TRUE(WaitUntil([&] {
            const QImage later = shown.backend->NewestFrame().ToImage();
            return later != taken && !(taken = later).isNull();
        }));
        // Frames come on meanwhile (30 a second), none of them handed over.
        ASSERT_TRUE(AwaitNewerFrames(*shown.backend, 5));
        EXPECT_EQ(shown.frames, 0);

        shown.backend->SetDisplaySize(QSize(320, 180));
        DrainEvents();   // no waiting for the camera's next frame
        ASSERT_GE(shown.frames, 1);
        const QImage shownFirst = shown.first.ToImage();
        EXPECT_NE(shownFirst, taken) << "the frame of the last snapshot, not the newest";
        EXPECT_EQ(MarkedCorners(shownFirst, IsRed), kTopLeftOnly);
        EXPECT_TRUE(shown.errors.isEmpty()) << shown.errors.join('\n').toStdString();
    }
}

// A frame offered while the window was still shown but handed over only
// after it was hidden reaches no hidden window; shown again, the window gets
// the newest frame at once.
TEST_F(VirtualCameras, AFrameOfferedBeforeHidingReachesNoHiddenWindow) {
    ASSERT_NO_FATAL_FAILURE(ListCameras());
    ShownAt shown(QSize(320, 240));
    shown.backend->Start(camera1, 0);
    ASSERT_TRUE(WaitUntil([&] { return shown.frames > 0; }));
    DrainEvents();
    // The GUI thread handles nothing meanwhile: the camera offers a frame and
    // its handing over waits in the queue.
    ASSERT_TRUE(AwaitNewerFrameHandlingNoEvents(*shown.backend));
    shown.backend->SetDisplaySize(QSize());
    const int framesWhenHidden = shown.frames;
    DrainEvents();
    EXPECT_EQ(shown.frames, framesWhenHidden) << "the hidden window got a frame";

    shown.backend->SetDisplaySize(QSize(320, 240));
    DrainEvents();   // no waiting for the camera's next frame
    EXPECT_EQ(shown.frames, framesWhenHidden + 1);
    EXPECT_TRUE(shown.errors.isEmpty()) << shown.errors.join('\n').toStdString();
}

// A device that does not answer: the start gives up within its bound, the
// window's events go on meanwhile, and other cameras stay usable.
TEST_F(VirtualCameras, AStartThatHangsGivesUpAndKeepsTheWindowAnswering) {
    ASSERT_NO_FATAL_FAILURE(ListCameras("hanging"));
    bool timerRan = false;
    QTimer::singleShot(200, [&] { timerRan = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        backend->Start(backend.IndexOf(QStringLiteral("Hanging Camera")), 0);
        ADD_FAILURE() << "the hanging camera started";
    } catch (const LensoraError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("The camera \"Hanging Camera\" did not start."));
    }
    EXPECT_LT(elapsed.elapsed(), 7500);  // the bound is 5 s; the camera takes 8
    EXPECT_TRUE(timerRan);
    EXPECT_FALSE(backend->IsRunning());

    backend->Start(camera1, 0);
    EXPECT_TRUE(backend.WaitForNextFrame());
    DrainEvents();
    EXPECT_TRUE(backend.errors.isEmpty()) << backend.errors.join('\n').toStdString();
}

// A Stop or a Start from an event handled while a camera hangs in its start
// (F2, another camera chosen) ends the wait at once: the hanging start
// returns without an error and without a stream, and the other start's
// stream is the one that runs.
TEST_F(VirtualCameras, AStopOrStartDuringAHangingStartEndsItsWaitAtOnce) {
    ASSERT_NO_FATAL_FAILURE(ListCameras("hanging"));
    const int hanging = backend.IndexOf(QStringLiteral("Hanging Camera"));
    for (const bool other : {false, true}) {
        SCOPED_TRACE(other ? "Start of another camera" : "Stop");
        QTimer during;   // gone with the case, fired or not
        during.setSingleShot(true);
        QObject::connect(&during, &QTimer::timeout, [&] {
            if (other) {
                backend->Start(camera1, 0);
            } else {
                backend->Stop();
            }
        });
        during.start(200);
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_NO_THROW(backend->Start(hanging, 0));
        EXPECT_LT(elapsed.elapsed(), 2500) << "the wait went on after it was ended";
        EXPECT_EQ(backend->IsRunning(), other);
        if (other) {
            EXPECT_TRUE(backend.WaitForNextFrame());
            EXPECT_EQ(backend.lastFrame.size(), QSize(640, 480));
        }
        backend->Stop();
        DrainEvents();
        EXPECT_TRUE(backend.errors.isEmpty()) << backend.errors.join('\n').toStdString();
    }
}

}  // namespace
