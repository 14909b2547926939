// How long a slider move of the Camera Controls window takes to reach the
// camera, and to show in the picture: the emulated webcam of tests/v4l2emu
// streams YUYV 640x480 at 30 fps while the brightness slider moves between
// two values; the time from the move to the driver's answer (the set and its
// read back), and to the first frame delivered after it that shows the new
// brightness. A benchmark, not a test: run it under the emulator,
//   build/tests/v4l2emu/v4l2emu -- build/bench/camera_controls_latency [moves]

#include "controls/CameraControlsWindow.h"
#include "platform/capture/Capture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double Percentile95(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * 95 / 100)];
}

// Runs the event loop until `done` or 3 s; false on the deadline.
template <typename Done>
bool Await(Done done) {
    const QDeadlineTimer deadline(3000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int moves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;

    QImage frame;
    qint64 frames = 0;
    auto capture = CreateCaptureBackend(
        [&](const VideoFrame &delivered) {
            frame = delivered.ToImage();
            ++frames;
        },
        [](const QString &text) { std::fprintf(stderr, "stream: %s\n", qPrintable(text)); });
    capture->RefreshDevices();
    int webcam = -1, yuyv = -1;
    for (std::size_t i = 0; i < capture->Devices().size(); ++i) {
        const CaptureDevice &device = capture->Devices()[i];
        if (device.name != QLatin1String("Emulated USB Webcam")) continue;
        webcam = static_cast<int>(i);
        for (std::size_t j = 0; j < device.formats.size(); ++j) {
            if (device.formats[j].subType == QLatin1String("YUY2") && device.formats[j].width == 640)
                yuyv = static_cast<int>(j);
        }
    }
    if (webcam < 0 || yuyv < 0) {
        std::fprintf(stderr, "no emulated webcam: run under build/tests/v4l2emu/v4l2emu\n");
        return 1;
    }
    std::unique_ptr<CameraControls> controls = capture->OpenControls(webcam);
    TfCameraControls window;
    controls->SetChangeHandler([&window](bool gone) { window.CameraChanged(gone); });
    window.SetControls(controls.get());
    window.show();
    auto *slider = window.findChild<QSlider *>(QStringLiteral("brightness"));
    capture->Start(webcam, yuyv);
    if (!Await([&] { return frames > 5; })) return 1;

    // The black bar at the right shows the brightness (16 + brightness).
    const auto level = [&] { return qRed(frame.pixel(frame.width() * 15 / 16, frame.height() * 3 / 4)); };
    std::vector<double> toCameraMs, toPictureMs, framesLater;
    for (int i = 0; i < moves; ++i) {
        const int value = i % 2 == 0 ? 40 : 0;
        const qint64 before = frames;
        QElapsedTimer clock;
        clock.start();
        slider->setValue(value);   // the window sets the control at once
        toCameraMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        if (!Await([&] { return std::abs(level() - (16 + value)) < 8; })) {
            std::fprintf(stderr, "the picture did not change\n");
            return 1;
        }
        toPictureMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        framesLater.push_back(static_cast<double>(frames - before));
    }
    capture->Stop();
    window.SetControls(nullptr);
    std::printf("slider moves: %d, frame interval 33.3 ms (30 fps)\n", moves);
    std::printf("slider to camera (set and read back): median %.3f ms, 95th percentile %.3f ms\n",
                Median(toCameraMs), Percentile95(toCameraMs));
    std::printf("slider to picture (first frame showing it): median %.1f ms, 95th percentile %.1f ms, "
                "median %.0f frames later\n",
                Median(toPictureMs), Percentile95(toPictureMs), Median(framesLater));
    return 0;
}
