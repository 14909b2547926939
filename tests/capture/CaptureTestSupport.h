#pragma once
// Helpers of the capture tests: waiting on the event loop with a deadline, a
// back end that records what it delivers, and reading the virtual cameras'
// corner marker.

#include "platform/capture/Capture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

// Runs the event loop until `done` holds or `timeoutMs` passes; true when done.
inline bool WaitUntil(const std::function<bool()> &done, int timeoutMs = 5000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Waits, handling events, until the back end's newest frame has changed
// `count` times: frames that came on, whether or not a handler saw them.
// Counts the changes it sees (a busy machine may skip some in between).
inline bool AwaitNewerFrames(const CaptureBackend &backend, int count, int timeoutMs = 5000) {
    qint64 key = backend.NewestFrame().cacheKey();
    int newer = 0;
    return WaitUntil(
        [&] {
            const qint64 now = backend.NewestFrame().cacheKey();
            if (now != key) {
                key = now;
                ++newer;
            }
            return newer >= count;
        },
        timeoutMs);
}

// The same for one newer frame, handling no events meanwhile: the GUI thread
// stays busy, as while a long command runs, and deliveries wait in its queue.
inline bool AwaitNewerFrameHandlingNoEvents(const CaptureBackend &backend, int timeoutMs = 5000) {
    const qint64 key = backend.NewestFrame().cacheKey();
    const QDeadlineTimer deadline(timeoutMs);
    while (backend.NewestFrame().cacheKey() == key) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(2);
    }
    return true;
}

// Delivers every call that is already queued (nothing new is awaited).
inline void DrainEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A back end whose handlers record what reaches the GUI thread. Only the
// newest frame is kept: holding every frame would hold the stream's buffers.
class RecordingBackend {
public:
    RecordingBackend()
        : backend_(CreateCaptureBackend(
              [this](const VideoFrame &frame) {
                  lastVideoFrame = frame;
                  lastFrame = frame.ToImage();
                  ++frameCount;
              },
              [this](const QString &text) { errors << text; })) {}

    CaptureBackend &operator*() { return *backend_; }
    CaptureBackend *operator->() { return backend_.get(); }

    // Index of the first listed device named `name`, -1 when none.
    int IndexOf(const QString &name) const {
        const auto &devices = backend_->Devices();
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (devices[i].name == name) return static_cast<int>(i);
        }
        return -1;
    }

    // Waits for a frame delivered after this call.
    bool WaitForNextFrame(int timeoutMs = 5000) {
        const int seen = frameCount;
        return WaitUntil([&] { return frameCount > seen; }, timeoutMs);
    }

    VideoFrame lastVideoFrame;   // as delivered
    QImage lastFrame;            // its RGB32 picture
    int frameCount = 0;
    QStringList errors;

private:
    std::unique_ptr<CaptureBackend> backend_;
};

// The virtual cameras paint a block over the top-left quarter of each side.
// The points sampled lie inside that block and inside the three places a flip
// could move it to, in the order top-left, top-right, bottom-left, bottom-right.
inline std::array<QRgb, 4> CornerPixels(const QImage &image) {
    const int w = image.width();
    const int h = image.height();
    return {image.pixel(w / 8, h / 8), image.pixel(w - 1 - w / 8, h / 8),
            image.pixel(w / 8, h - 1 - h / 8), image.pixel(w - 1 - w / 8, h - 1 - h / 8)};
}

// The marker colours, with room for colour conversion and JPEG.
inline bool IsRed(QRgb p) { return qRed(p) > 160 && qGreen(p) < 90 && qBlue(p) < 90; }
inline bool IsGreen(QRgb p) { return qGreen(p) > 150 && qRed(p) < 90 && qBlue(p) < 90; }
inline bool IsBlue(QRgb p) { return qBlue(p) > 160 && qRed(p) < 90 && qGreen(p) < 90; }
inline bool IsYellow(QRgb p) { return qRed(p) > 160 && qGreen(p) > 160 && qBlue(p) < 90; }
// The grey cameras' mid-grey marker (the ball is white, the ground black).
inline bool IsGrey(QRgb p) {
    return std::abs(qRed(p) - 128) < 40 && std::abs(qGreen(p) - qRed(p)) < 6 && std::abs(qBlue(p) - qRed(p)) < 6;
}

// Which corners show the marker.
inline std::array<bool, 4> MarkedCorners(const QImage &image, bool (*isMarker)(QRgb)) {
    std::array<bool, 4> marked{};
    const std::array<QRgb, 4> pixels = CornerPixels(image);
    for (std::size_t i = 0; i < pixels.size(); ++i) marked[i] = isMarker(pixels[i]);
    return marked;
}

constexpr std::array<bool, 4> kTopLeftOnly{true, false, false, false};
