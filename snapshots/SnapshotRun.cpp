// A snapshot run: N shots of the capture mode of row 15, each written as BMP,
// JPEG or PNG under a name made from the date-time format and the mask.

#include "app/BusyCursor.h"
#include "app/LensoraApplication.h"
#include "base/LensoraError.h"
#include "app/ParamAccess.h"
#include "app/RunMode.h"
#include "app/uMain.h"
#include "localization/UnslottedCaptions.h"
#include "snapshots/ImageWriters.h"
#include "snapshots/PortalScreenshot.h"
#include "snapshots/ShotNames.h"
#include "video/Placement.h"
#include "video/VideoWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {

// A command that arrives while a run lets events through is dropped, or ends
// an interactive run (F6 again).
bool shotRunActive = false;
// The rest of the running burst is not taken (Esc, F6 again, closing).
bool shotRunStopped = false;
// The wait before a shot, while one runs: stopping the run ends it at once.
QEventLoop *shotWait = nullptr;
// The names of the run's shots that had no picture, reported when it ends,
// and why each shot taken has none (by shot number), found when it is taken.
QStringList shotsWithoutPicture;
std::map<int, QString> noPictureReasons;
QStringList reasonsOfMissing;
// What the run has written and taken: no file of it is written over, and no
// camera frame is saved twice.
QStringList writtenInOrder;
QSet<qint64> takenFrames;
VideoFrame lastTakenFrame;   // of the shot just taken, for the time-lapse

// The portal may first ask the user whether the program may take the screen.
constexpr int kPortalTimeoutMs = 60000;
// A camera needs a moment after it starts.
constexpr int kFirstFrameWaitMs = 3000;
// How long a shot waits for a frame newer than those the run has taken, beyond
// two frame intervals: a camera that sends none in that time has stalled.
constexpr int kNewFrameGraceMs = 1000;
// For a format without a known frame rate.
constexpr int kAssumedFrameIntervalMs = 1000 / 15;

enum CaptureMode { kOriginalPhoto = 0, kVisibleOnWindow = 1, kFullScreen = 2, kScaledFrame = 3 };

void HandleWaitingEvents() { QCoreApplication::processEvents(); }

// Waits `ms` on a precise timer while the windows answer; stopping the run
// ends the wait at once.
void WaitBeforeShot(int ms) {
    if (shotRunStopped) return;
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    shotWait = &loop;
    timer.start(ms);
    loop.exec();
    shotWait = nullptr;
}

QString NoFrameReason() { return QStringLiteral("the camera has delivered no picture"); }
QString NoNewFrameReason() { return QStringLiteral("the camera has sent no new picture"); }

// The newest frame of a camera that the run has not taken yet, waiting for
// it while the windows answer: after a start, up to kFirstFrameWaitMs for
// the first frame; after a frame taken already, up to two frame intervals
// and kNewFrameGraceMs for a newer one. Null, with `reason` saying why, when
// none comes (or the run is stopped meanwhile).
VideoFrame NewestCameraFrame(const CaptureBackend *camera, int frameIntervalMs, QString &reason) {
    reason = NoFrameReason();
    if (camera == nullptr) return {};
    VideoFrame frame = camera->NewestFrame();
    const auto untaken = [&frame] { return !frame.isNull() && !takenFrames.contains(frame.cacheKey()); };
    if (!untaken() && camera->IsRunning()) {
        const int waitMs = frame.isNull() ? kFirstFrameWaitMs : 2 * frameIntervalMs + kNewFrameGraceMs;
        const QDeadlineTimer deadline(waitMs, Qt::PreciseTimer);
        QTimer wakeUp;   // frames reach the slot without an event while nobody sees them
        wakeUp.setTimerType(Qt::PreciseTimer);
        wakeUp.start(5);
        while (!untaken() && camera->IsRunning() && !deadline.hasExpired() && !shotRunStopped) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            frame = camera->NewestFrame();
        }
    }
    if (untaken()) {
        takenFrames.insert(frame.cacheKey());
        lastTakenFrame = frame;
        return frame;
    }
    if (!frame.isNull()) reason = NoNewFrameReason();
    return {};
}

// The time between two frames of the format the view streams.
int FrameIntervalMs(const TfMain &window) {
    if (!window.CaptureGraph) return kAssumedFrameIntervalMs;
    const std::vector<CaptureDevice> &devices = window.CaptureGraph->Devices();
    const int device = window.VideoSourceDevice;
    if (device < 0 || device >= static_cast<int>(devices.size())) return kAssumedFrameIntervalMs;
    const std::vector<VideoFormat> &formats = devices[static_cast<size_t>(device)].formats;
    int index = window.VideoFormats->currentIndex();
    if (index < 0) index = DefaultFormatIndex(formats);
    if (index < 0 || index >= static_cast<int>(formats.size())) return kAssumedFrameIntervalMs;
    const VideoFormat &format = formats[static_cast<size_t>(index)];
    if (format.frameRateNumerator <= 0 || format.frameRateDenominator <= 0) return kAssumedFrameIntervalMs;
    return static_cast<int>(std::min<qint64>(qint64{1000} * format.frameRateDenominator / format.frameRateNumerator,
                                             kFirstFrameWaitMs));
}

}  // namespace

bool TfMain::ShotRunActive() const { return shotRunActive; }

void TfMain::StopShotRun() {
    if (!shotRunActive) return;
    shotRunStopped = true;
    if (shotWait != nullptr) shotWait->quit();
}

void TfMain::acCancelShotsExecute() {
    // Esc ends the burst and interval shooting. Nobody is at the keyboard of
    // an unattended run: it always runs to its end.
    if (CurrentRunMode().unattended) return;
    StopShotRun();
    StopIntervalShooting();
}

void TfMain::acScreenshotExecute() {
    if (shotRunActive) {
        // F6 again ends the burst (and only it); never an unattended one.
        if (!CurrentRunMode().unattended) StopShotRun();
        return;
    }
    shotRunActive = true;
    shotRunStopped = false;
    shotsWithoutPicture.clear();
    noPictureReasons.clear();
    reasonsOfMissing.clear();
    writtenInOrder.clear();
    takenFrames.clear();
    lastTakenFrame = VideoFrame();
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
            takenFrames.clear();
            lastTakenFrame = VideoFrame();
            shotRunActive = false;
            shotRunStopped = false;
            // Someone at the window sees where the shots went.
            if (!CurrentRunMode().unattended && !writtenInOrder.isEmpty()) RunGuarded([this] { ShowSaved(); });
        }
        void ShowSaved() const {
            const QString language = GetParamText(Row::Language);
            window->ShowShotNotice(
                writtenInOrder.size() == 1
                    ? UnslottedCaptionText(UnslottedCaption::SavedFile, language)
                          .arg(QFileInfo(writtenInOrder.first()).fileName())
                    : UnslottedCaptionText(UnslottedCaption::SavedShots, language).arg(writtenInOrder.size()));
        }
    } runEnd{this};

    const int count = GetParamInt(Row::ShotCount);
    // A stopped run takes no more shots; those taken are still written.
    const auto take = [this](int i) {
        HandleWaitingEvents();
        if (shotRunStopped) return false;
        lastTakenFrame = VideoFrame();
        TakeShot(i);
        if (shotRunStopped) {
            ShotSlots.erase(i);
            return false;
        }
        if (IntervalShootingRuns()) {
            const int mode = GetParamInt(Row::CaptureMode);
            const bool frameShot = mode == kOriginalPhoto || mode == kScaledFrame;
            AddTimelapseFrame(frameShot ? lastTakenFrame : CaptureGraph ? CaptureGraph->NewestFrame() : VideoFrame());
        }
        return true;
    };
    if (GetParamInt(Row::BufferShots) == 0) {
        for (int i = 0; i < count && take(i); ++i) WriteShot(i);
    } else {
        int taken = 0;
        while (taken < count && take(taken)) ++taken;
        for (int i = 0; i < taken; ++i) {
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
    if (delayMs > 0) WaitBeforeShot(delayMs);
    if (shotRunStopped) return;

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
        const VideoFrame frame = NewestCameraFrame(CaptureGraph.get(), FrameIntervalMs(*this), noPictureReasons[i]);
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
        slot.rawFrame = NewestCameraFrame(CaptureGraph.get(), FrameIntervalMs(*this), noPictureReasons[i]).ToImage();
        if (slot.rawFrame.isNull()) break;
        // The size the live view shows the frame at.
        const int w = ScalePercent == 0 ? VideoBox->width() : ScaledLength(slot.rawFrame.width(), ScalePercent);
        const int h = ScalePercent == 0 ? VideoBox->height() : ScaledLength(slot.rawFrame.height(), ScalePercent);
        if (w > 0 && h > 0) {
            slot.shot = slot.rawFrame.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (slot.shot.isNull())
                noPictureReasons[i] = QStringLiteral("the frame scaled to %1 x %2 is too large to allocate").arg(w).arg(h);
            else if (held)
                slot.shot = slot.shot.convertToFormat(QImage::Format_RGB888);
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
    // Shots named alike in one run each get a file of their own.
    const QString path = UniqueShotPath(QDir::cleanPath(QFileInfo(ShotFileName(format)).absoluteFilePath()),
                                        writtenInOrder);
    const QImage shot = ShotSlots[i].shot;
    ShotSlots.erase(i);   // written or not, its memory is free again
    if (shot.isNull()) {
        // No picture (no frame yet, or no such mode): nothing to write; the
        // run reports it when it ends.
        shotsWithoutPicture << path;
        const auto reason = noPictureReasons.find(i);
        reasonsOfMissing << (reason != noPictureReasons.end() ? reason->second : NoFrameReason());
        return;
    }
    switch (format) {
    case kShotJpeg: WriteJpeg(shot, path, ClampJpegQuality(GetParamInt(Row::JpegQuality))); break;
    case kShotPng: WritePng(shot, path); break;
    default: WriteBmp(shot, path); break;
    }
    writtenInOrder << path;
    LensoraApplication::ReportWrittenFile(path);
}
