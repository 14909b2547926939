// Start and stop of the live view, and the picture's place and size.

#include "app/LensoraApplication.h"
#include "base/LensoraError.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "video/Placement.h"
#include "video/VideoWindow.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdint>

namespace {
constexpr int kStopped = 0;
constexpr int kRunning = 1;
}  // namespace

int ScaledLength(int length, int scalePercent) {
    // Exactly in integers: length * scale / 100, halves to even.
    const std::int64_t product = std::int64_t{length} * scalePercent;
    const std::int64_t magnitude = product < 0 ? -product : product;
    std::int64_t quotient = magnitude / 100;
    const std::int64_t remainder = magnitude % 100;
    if (remainder > 50 || (remainder == 50 && quotient % 2 != 0)) ++quotient;
    const std::int64_t rounded = product < 0 ? -quotient : quotient;
    return static_cast<int>(std::clamp<std::int64_t>(rounded, INT_MIN, INT_MAX));
}

void TfMain::PlaceVideo(int w, int h, int s) {
    // Scale 0: the picture fills the panel, so all of the frame is seen.
    const int pictureWidth = s == 0 ? VideoBox->width() : ScaledLength(w, s);
    const int pictureHeight = s == 0 ? VideoBox->height() : ScaledLength(h, s);
    // A negative size (a negative scale or source height) shows no picture.
    const int width = std::max(pictureWidth, 0);
    const int height = std::max(pictureHeight, 0);
    // Qt's rectangles hold left + width - 1: at the int limits the picture
    // stops where that still fits (it is far off the window either way).
    const auto fit = [](int position, int length) {
        return static_cast<int>(std::clamp<std::int64_t>(position, std::int64_t{INT_MIN} + 1,
                                                         std::int64_t{INT_MAX} - length + 1));
    };
    VideoWindow->setGeometry(fit(GetParamInt(Row::VideoX), width), fit(GetParamInt(Row::VideoY), height), width,
                             height);
}

bool TfMain::VideoRunning() const { return acStart->data().toInt() == kRunning; }

void TfMain::acStartExecute() {
    const int state = acStart->data().toInt();
    if (state == kRunning) {
        StopVideo();
        return;
    }
    if (state != kStopped) return;

    acStart->setData(kRunning);
    acStart->setText(GetLString(7));
    if (!CaptureGraph) throw LensoraError(QStringLiteral("Video capture is not available."));
    // The camera row 1 names is not there: the view waits for it.
    if (VideoSourceDevice < 0 && !GetParamText(Row::Device).isEmpty()) {
        CameraWait wait;
        wait.byRowOne = true;
        wait.name = GetParamText(Row::Device);
        WaitForCamera(wait);
        return;
    }
    StartStream();
}

void TfMain::StartStream() {
    // The chosen format, when there is one; otherwise the one a user expects
    // of the device, whose size the picture then takes.
    int formatIndex = VideoFormats->currentIndex();
    const std::vector<CaptureDevice> &devices = CaptureGraph->Devices();
    streamed_ = {};
    if (VideoSourceDevice >= 0 && VideoSourceDevice < static_cast<int>(devices.size())) {
        const CaptureDevice &device = devices[static_cast<size_t>(VideoSourceDevice)];
        const auto &formats = device.formats;
        streamed_.name = device.name;
        streamed_.stableId = device.stableId;
        if (formatIndex >= 0) streamed_.format = VideoFormats->currentText();
        if (formatIndex < 0) formatIndex = DefaultFormatIndex(formats);
        if (formatIndex >= 0 && formatIndex < static_cast<int>(formats.size())) {
            SourceWidth = formats[static_cast<size_t>(formatIndex)].width;
            SourceHeight = formats[static_cast<size_t>(formatIndex)].height;
            PlaceVideo(SourceWidth, SourceHeight, ScalePercent);
        }
    }
    VideoWindow->SetFlipMode(FlipMode);   // flipped in the display only
    // While the camera opens the window answers, and F2 stops the start; the
    // device list stays as the start read it, and the view shows it waits.
    acRefresh->setEnabled(false);
    miVideo->menuAction()->setEnabled(false);
    VideoBox->setCursor(Qt::BusyCursor);
    // News of devices that comes meanwhile waits for the start's end.
    startingStream_ = true;
    const auto started = qScopeGuard([this] {
        startingStream_ = false;
        if (devicesStale_) QTimer::singleShot(0, this, Guarded(this, &TfMain::DevicesChanged));
    });
    try {
        // A device that cannot be opened raises here: the view then reads
        // "Stop" and the next press returns to the stopped state.
        CaptureGraph->Start(VideoSourceDevice, formatIndex);
    } catch (...) {
        VideoBox->unsetCursor();
        acRefresh->setEnabled(true);
        miVideo->menuAction()->setEnabled(true);
        throw;
    }
    VideoBox->unsetCursor();
    if (!CaptureGraph->IsRunning()) return;   // stopped while it started
    CameraSettingsPending = true;   // once the first frame is in

    acScreenshot->setEnabled(true);
    acRecord->setEnabled(true);
}

void TfMain::StopVideo() {
    EndWaiting();
    StopRecording();   // its file complete while the stream still runs
    acRecord->setEnabled(false);
    CameraSettingsPending = false;
    acStart->setData(kStopped);
    acStart->setText(GetLString(10));
    acScreenshot->setEnabled(false);
    acRefresh->setEnabled(true);
    if (CaptureGraph) CaptureGraph->Stop();
    VideoWindow->ClearFrame();
    miVideo->menuAction()->setEnabled(true);
    // News of devices that came while the view ran, now that the menu can open.
    if (devicesStale_) QTimer::singleShot(0, this, Guarded(this, &TfMain::DevicesChanged));
}
