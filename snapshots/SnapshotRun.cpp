// A snapshot run: N shots of the capture mode of row 15, each written as BMP,
// JPEG or PNG under a name made from the date-time format and the mask.

#include "app/BusyCursor.h"
#include "app/LensoraError.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "snapshots/ImageWriters.h"
#include "snapshots/ShotNames.h"
#include "video/Placement.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <cstdio>

namespace {

// A command that arrives while a run lets events through is dropped.
bool shotRunActive = false;

enum CaptureMode { kOriginalPhoto = 0, kVisibleOnWindow = 1, kFullScreen = 2, kScaledFrame = 3 };

void HandleWaitingEvents() { QCoreApplication::processEvents(); }

}  // namespace

void TfMain::acScreenshotExecute() {
    if (shotRunActive) return;
    shotRunActive = true;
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
            shotRunActive = false;
        }
    } runEnd{this};

    const int count = GetParamInt(20);
    if (GetParamInt(22) == 0) {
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
}

void TfMain::TakeShot(int i) {
    const int delayMs = GetParamInt(21);
    if (delayMs > 0) QThread::msleep(static_cast<unsigned long>(delayMs));   // blocks, as intended

    ShotSlot &slot = ShotSlots[i];
    switch (GetParamInt(15)) {
    case kOriginalPhoto:
        if (CaptureGraph) slot.shot = CaptureGraph->GrabFrameRgb24();
        break;
    case kVisibleOnWindow: {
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
        if (QScreen *screen = QGuiApplication::primaryScreen())
            slot.shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB888);
        break;
    case kScaledFrame: {
        if (!CaptureGraph) break;
        slot.rawFrame = CaptureGraph->GrabFrameRgb24();
        if (slot.rawFrame.isNull()) break;
        // The size the live view shows the frame at.
        const int w = ScalePercent == 0 ? width() : ScaledLength(slot.rawFrame.width(), ScalePercent);
        const int h = ScalePercent == 0 ? height() : ScaledLength(slot.rawFrame.height(), ScalePercent);
        slot.shot = w > 0 && h > 0
            ? slot.rawFrame.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            : QImage();
        break;
    }
    default:
        break;   // no such mode: nothing is taken
    }
}

void TfMain::WriteShot(int i) {
    int format = GetParamInt(14);
    if (format < kShotBmp || format > kShotPng) format = kShotBmp;
    const QString name = ShotFileName(format);
    const QImage shot = ShotSlots[i].shot;
    ShotSlots.erase(i);   // written or not, its memory is free again
    if (shot.isNull()) {
        // No frame yet (or no such mode): nothing to write; say so for scripts.
        std::fprintf(stderr, "Lensora: no picture for %s, nothing written\n", name.toLocal8Bit().constData());
        return;
    }
    switch (format) {
    case kShotJpeg: WriteJpeg(shot, name, ClampJpegQuality(GetParamInt(13))); break;
    case kShotPng: WritePng(shot, name); break;
    default: WriteBmp(shot, name); break;
    }
}
