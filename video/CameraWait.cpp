// Cameras that come and go: the device list follows the system's, a view
// whose camera is not there waits for it, and comes back by itself, in the
// same format and recording again, when it is listed again.

#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "base/LensoraError.h"
#include "localization/UnslottedCaptions.h"
#include "snapshots/ShotNames.h"
#include "video/VideoWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

namespace {
constexpr int kStopped = 0;
constexpr int kRunning = 1;
// A camera listed again may not open at once (its node still settling).
constexpr int kResumeRetryMs = 1000;
// A source may report its camera's end before the system's list does.
constexpr int kFailureGraceMs = 1000;
// An open menu is not rebuilt under the user's pointer.
constexpr int kMenuOpenRetryMs = 200;
}  // namespace

void TfMain::ConnectCameraWaitTimers() {
    resumeRetry_.setSingleShot(true);
    connect(&resumeRetry_, &QTimer::timeout, this, Guarded(this, &TfMain::DevicesChanged));
    failureGrace_.setSingleShot(true);
    connect(&failureGrace_, &QTimer::timeout, this, Guarded([this] {
                if (CameraListed(graceWait_)) throw LensoraError(graceText_);
                LoseCamera(graceText_, graceWait_);
            }));
}

QString TfMain::NotConnectedText() const {
    return QStringLiteral("The camera \"%1\" is not connected.").arg(wait_.name);
}

void TfMain::WaitForCamera(const CameraWait &wait) {
    waiting_ = true;
    wait_ = wait;
    // As while running: F2 stops waiting, the choice stays locked.
    acStart->setData(kRunning);
    acStart->setText(GetLString(7));
    acRefresh->setEnabled(false);
    acScreenshot->setEnabled(false);
    acRecord->setEnabled(false);
    miVideo->menuAction()->setEnabled(false);
    VideoWindow->ClearFrame();
    ShowWaitingText();
    WaitingLabel->show();
    WaitingLabel->raise();
    TryResume();   // back already
}

void TfMain::ShowWaitingText() {
    if (!waiting_) return;
    WaitingLabel->setText(
        UnslottedCaptionText(UnslottedCaption::WaitingForCamera, GetParamText(Row::Language)).arg(wait_.name));
}

void TfMain::EndWaiting() {
    waiting_ = false;
    wait_ = {};
    resumeRetry_.stop();
    WaitingLabel->hide();
}

namespace {

// The same camera: its name, and its stable id where the wait knows one.
bool IsWaitedFor(const CaptureDevice &device, const TfMain::CameraWait &wait) {
    return device.name == wait.name && (wait.stableId.isEmpty() || device.stableId == wait.stableId);
}

}  // namespace

bool TfMain::CameraListed(const CameraWait &wait) const {
    for (const CaptureDevice &device : CaptureGraph->Devices()) {
        if (IsWaitedFor(device, wait)) return true;
    }
    return false;
}

void TfMain::StreamFailed(const QString &text) {
    CameraWait wait;
    wait.name = streamed_.name;
    wait.stableId = streamed_.stableId;
    wait.format = streamed_.format;
    wait.record = RecordingRuns();
    const bool recordRun = Recording.TimedRun();
    StopVideo();   // the recording's file is complete already
    // A timed recording run ends with its recording, as a failure.
    if (recordRun || wait.name.isEmpty()) throw LensoraError(text);
    acRefreshExecute();
    if (CameraListed(wait)) {
        // Still listed: either the list has not heard yet, or the camera is
        // there and failed. The list decides within the grace.
        graceText_ = text;
        graceWait_ = wait;
        failureGrace_.start(kFailureGraceMs);
        return;
    }
    LoseCamera(text, wait);
}

void TfMain::LoseCamera(const QString &text, const CameraWait &wait) {
    failureGrace_.stop();
    LensoraApplication::LogError(text);
    if (VideoRunning()) return;   // started again meanwhile (F2)
    WaitForCamera(wait);
}

void TfMain::DevicesChanged() {
    if (!CaptureGraph) return;
    if (startingStream_ || QApplication::activePopupWidget() != nullptr) {
        devicesStale_ = true;
        if (!startingStream_) QTimer::singleShot(kMenuOpenRetryMs, this, Guarded(this, &TfMain::DevicesChanged));
        return;
    }
    // A running view keeps its lists; they follow when it stops.
    if (VideoRunning() && !waiting_) {
        devicesStale_ = true;
        return;
    }
    devicesStale_ = false;
    acRefreshExecute();
    if (failureGrace_.isActive() && !CameraListed(graceWait_)) LoseCamera(graceText_, graceWait_);
    if (waiting_) TryResume();
}

void TfMain::TryResume() {
    if (!waiting_ || startingStream_) return;
    const std::vector<CaptureDevice> &devices = CaptureGraph->Devices();
    int index = -1;
    if (wait_.byRowOne) {
        // The refresh selected it by row 1, and its format by row 2.
        if (VideoCapFilters->currentIndex() >= 0) index = VideoSourceDevice;
    } else {
        for (int i = 0; i < static_cast<int>(devices.size()); ++i) {
            if (IsWaitedFor(devices[static_cast<size_t>(i)], wait_)) index = i;
        }
        if (index >= 0) {
            const QString rowOne = GetParamText(Row::Device);
            VideoCapFilters->setCurrentIndex(index);
            VideoCapFiltersClick();
            SetParamText(Row::Device, rowOne);
            // The same format where the camera still offers it, else the
            // default format rule.
            VideoFormats->setCurrentIndex(wait_.format.isEmpty() ? -1 : VideoFormats->findText(wait_.format));
        }
    }
    if (index < 0) return;
    const CameraWait wait = wait_;
    try {
        StartStream();
    } catch (const LensoraError &error) {
        LensoraApplication::LogError(error.text());
        if (!waiting_) return;
        acRefresh->setEnabled(false);   // still waiting: the choice stays locked
        miVideo->menuAction()->setEnabled(false);
        resumeRetry_.start(kResumeRetryMs);
        return;
    }
    if (!CaptureGraph->IsRunning()) return;   // F2 while it started: no more waiting
    EndWaiting();
    if (wait.record) StartRecordingInto(UnusedFileName(RecordingFileName()));
}
