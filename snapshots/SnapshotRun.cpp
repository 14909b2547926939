// A snapshot run: N shots of the capture mode of row 15, each written as BMP,
// JPEG or PNG under a name made from the date-time format and the mask.

#include "app/BusyCursor.h"
#include "base/LensoraError.h"
#include "app/ParamAccess.h"
#include "app/RunMode.h"
#include "app/uMain.h"
#include "snapshots/ImageWriters.h"
#include "snapshots/PortalScreenshot.h"
#include "snapshots/ShotNames.h"
#include "video/Placement.h"
#include "video/VideoWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <map>

namespace {

// A command that arrives while a run lets events through is dropped.
bool shotRunActive = false;
// The names of the run's shots that had no picture, reported when it ends,
// and why each shot taken has none (by shot number), found when it is taken.
QStringList shotsWithoutPicture;
std::map<int, QString> noPictureReasons;
QStringList reasonsOfMissing;

// The portal may first ask the user whether the program may take the screen.
constexpr int kPortalTimeoutMs = 60000;

enum CaptureMode { kOriginalPhoto = 0, kVisibleOnWindow = 1, kFullScreen = 2, kScaledFrame = 3 };

void HandleWaitingEvents() { QCoreApplication::processEvents(); }

// The camera's newest frame. A camera needs a moment after it starts: while it
// runs without a frame yet, this waits for the first one, handling events, for
// at most 3 seconds.
VideoFrame NewestCameraFrame(const CaptureBackend *camera) {
    if (camera == nullptr) return {};
    VideoFrame frame = camera->NewestFrame();
    if (!frame.isNull() || !camera->IsRunning()) return frame;
    const QDeadlineTimer deadline(3000);
    QTimer wakeUp;   // the wait below also ends when no event comes
    wakeUp.start(20);
    while (frame.isNull() && camera->IsRunning() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        frame = camera->NewestFrame();
    }
    return frame;
}

QString NoFrameReason() { return QStringLiteral("the camera has delivered no picture"); }

}  // namespace

void TfMain::acScreenshotExecute() {
    if (shotRunActive) return;
    shotRunActive = true;
    shotsWithoutPicture.clear();
    noPictureReasons.clear();
    reasonsOfMissing.clear();
    BusyCursor busy;
    // Released on every path, a failed write included: the pictures, then
    // the flag. Files written before a failure stay.
    struct RunEnd {
        TfMain *window;
        ~RunEnd() {
            for (auto &[number, slot] : window->ShotSlots) {
                HandleWaitingEvents();
                slot = ShotSlot{};
            }
            window->ShotSlots.clear();
            noPictureReasons.clear();
            shotRunActive = false;
        }
    } runEnd{this};

    const int count = GetParamInt(Row::ShotCount);
    if (GetParamInt(Row::BufferShots) == 0) {
        for (int i = 0; i < count; ++i) {
            HandleWaitingEvents();
            TakeShot(i);
            WriteShot(i);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            HandleWaitingEvents();
            TakeShot(i);
        }
        for (int i = 0; i < count; ++i) {
            HandleWaitingEvents();
            WriteShot(i);
        }
    }
    // A run that wrote less than asked never ends as if it had succeeded.
    if (!shotsWithoutPicture.isEmpty()) {
        const QString first = shotsWithoutPicture.first();
        const qsizetype missing = shotsWithoutPicture.size();
        reasonsOfMissing.removeDuplicates();
        const QString reasons = reasonsOfMissing.join(QStringLiteral("; "));
        shotsWithoutPicture.clear();
        reasonsOfMissing.clear();
        throw LensoraError(QStringLiteral("No picture for %1 of %2 shots (the first: \"%3\"), nothing written for "
                                          "them: %4.")
                               .arg(missing)
                               .arg(count)
                               .arg(first, reasons));
    }
}

void TfMain::TakeShot(int i) {
    const int delayMs = GetParamInt(Row::ShotDelayMs);
    if (delayMs > 0) QThread::msleep(static_cast<unsigned long>(delayMs));   // blocks, as intended

    // A buffered run holds its pictures until the writes, as 24-bit pictures
    // (three bytes a pixel), except the newest camera frame's, below. A shot
    // written at once is the frame's RGB32 picture itself, which the writers
    // read in place.
    const bool held = GetParamInt(Row::BufferShots) != 0;
    ShotSlot &slot = ShotSlots[i];
    const int mode = GetParamInt(Row::CaptureMode);
    noPictureReasons[i] = NoFrameReason();
    switch (mode) {
    case kOriginalPhoto: {
        const VideoFrame frame = NewestCameraFrame(CaptureGraph.get());
        if (frame.isNull()) break;
        slot.frameKey = frame.cacheKey();
        slot.shot = frame.ToImage();
        if (!held) break;
        // The frame's picture is shared with the camera, so holding it costs
        // nothing while it is the newest (a burst without delay mostly sees
        // one frame). Once a newer one comes, the shots of the older frame
        // (the run's latest before this one) are the only holders of its
        // picture: they keep one 24-bit copy. Frames before it are compact.
        qint64 olderKey = 0;
        QImage compact;
        for (auto it = ShotSlots.find(i); it != ShotSlots.begin();) {
            ShotSlot &earlier = (--it)->second;
            if (earlier.frameKey == 0) continue;   // a shot without a frame
            if (olderKey == 0) olderKey = earlier.frameKey;
            if (earlier.frameKey == slot.frameKey || earlier.frameKey != olderKey) break;
            if (compact.isNull()) compact = earlier.shot.convertToFormat(QImage::Format_RGB888);
            earlier.shot = compact;
        }
        break;
    }
    case kVisibleOnWindow: {
        noPictureReasons[i] = QStringLiteral("the window could not be read");
        // Nobody sees the window (minimized): its picture has not followed the
        // stream, so it takes the camera's newest frame first.
        if (VideoWindow->SeenSize().isEmpty() && CaptureGraph && CaptureGraph->IsRunning())
            VideoWindow->SetFrame(CaptureGraph->NewestFrame());
        // What the client area shows at the panel's size, the video included
        // (flipped when the view is).
        QImage shot(VideoBox->size(), QImage::Format_RGB888);
        shot.fill(palette().color(backgroundRole()));
        QPainter painter(&shot);
        painter.drawPixmap(0, 0, VideoBox->grab(QRect(QPoint(0, 0), VideoBox->size())));
        painter.end();
        slot.shot = shot;
        break;
    }
    case kFullScreen:
        noPictureReasons[i] = QStringLiteral("the screen could not be read");
        // Qt's offscreen platform would give a blank picture of a screen nobody sees.
        if (CurrentRunMode().headless)
            throw LensoraError(QStringLiteral("The screen cannot be read: the program runs without a display."));
        // A Wayland desktop lets no client read the screen (XWayland's own
        // picture is all black): only its portal can take it.
        if (CurrentRunMode().waylandSession) {
            const QImage grabbed = GrabScreenThroughPortal(kPortalTimeoutMs);
            slot.shot = held ? grabbed.convertToFormat(QImage::Format_RGB888) : grabbed;
        } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QImage grabbed = screen->grabWindow(0).toImage();
            slot.shot = held ? grabbed.convertToFormat(QImage::Format_RGB888) : grabbed;
        }
        break;
    case kScaledFrame: {
        slot.rawFrame = NewestCameraFrame(CaptureGraph.get()).ToImage();
        if (slot.rawFrame.isNull()) break;
        // The size the live view shows the frame at.
        const int w = ScalePercent == 0 ? VideoBox->width() : ScaledLength(slot.rawFrame.width(), ScalePercent);
        const int h = ScalePercent == 0 ? VideoBox->height() : ScaledLength(slot.rawFrame.height(), ScalePercent);
        if (w > 0 && h > 0) {
            slot.shot = slot.rawFrame.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (held) slot.shot = slot.shot.convertToFormat(QImage::Format_RGB888);
        } else {
            noPictureReasons[i] = QStringLiteral("the frame scaled to %1 % has no size").arg(ScalePercent);
        }
        slot.rawFrame = QImage();
        break;
    }
    default:
        noPictureReasons[i] = QStringLiteral("there is no capture mode %1").arg(mode);
        break;   // nothing is taken
    }
}

void TfMain::WriteShot(int i) {
    int format = GetParamInt(Row::ShotFormat);
    if (format < kShotBmp || format > kShotPng) format = kShotBmp;
    const QString name = ShotFileName(format);
    const QImage shot = ShotSlots[i].shot;
    ShotSlots.erase(i);   // written or not, its memory is free again
    if (shot.isNull()) {
        // No picture (no frame yet, or no such mode): nothing to write; the
        // run reports it when it ends.
        shotsWithoutPicture << name;
        const auto reason = noPictureReasons.find(i);
        reasonsOfMissing << (reason != noPictureReasons.end() ? reason->second : NoFrameReason());
        return;
    }
    switch (format) {
    case kShotJpeg: WriteJpeg(shot, name, ClampJpegQuality(GetParamInt(Row::JpegQuality))); break;
    case kShotPng: WritePng(shot, name); break;
    default: WriteBmp(shot, name); break;
    }
}
