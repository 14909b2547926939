// Recording the live view's stream into a file (F7), and the timed recording
// run of "-record=".

#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "base/LensoraError.h"
#include "localization/UnslottedCaptions.h"
#include "snapshots/ShotNames.h"

#include <QAction>

#include <algorithm>
#include <limits>

namespace {
constexpr int kTitleTickMs = 1000;
// A timed run whose recording has no frame by then ends as failed.
constexpr int kRecordRunStartMs = 5000;
// What a timer can count in milliseconds (24 days).
constexpr int kLongestRecordRunSeconds = std::numeric_limits<int>::max() / 1000;

// "● 00:12 — ", hours only when there are some.
QString ElapsedPrefix(qint64 elapsedMs) {
    const qint64 seconds = elapsedMs / 1000;
    const qint64 hours = seconds / 3600;
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    const QString time = hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(minutesSeconds) : minutesSeconds;
    return QStringLiteral("\u25CF %1 \u2014 ").arg(time);
}
}  // namespace

void TfMain::acRecordExecute() {
    if (recordState_ == RecordState::Starting) return;   // a second press while it starts
    if (recordState_ == RecordState::Recording) {
        StopRecording();
        return;
    }
    if (!CaptureGraph || !acRecord->isEnabled()) return;   // no live view
    const QString path = RecordingFileName();
    CaptureGraph->StartRecording(path, {[this] { RecordingStarted(); },
                                        [this](const QString &text) {
                                            RecordingEnded();
                                            LensoraApplication::ReportError(text);
                                        }});
    recordState_ = RecordState::Starting;
    SetRecordCaption();
}

void TfMain::RecordingStarted() {
    if (recordState_ != RecordState::Starting) return;
    recordState_ = RecordState::Recording;
    recordingClock_.start();
    usualTitle_ = windowTitle();
    recordingTitleTimer_.setInterval(kTitleTickMs);
    connect(&recordingTitleTimer_, &QTimer::timeout, this, &TfMain::ShowRecordingTime, Qt::UniqueConnection);
    recordingTitleTimer_.start();
    ShowRecordingTime();
    if (recordRun_) {
        recordRunTimer_.setSingleShot(true);
        recordRunTimer_.start(std::min(RecordSeconds, kLongestRecordRunSeconds) * 1000);
    }
}

void TfMain::ShowRecordingTime() {
    if (recordState_ == RecordState::Recording)
        setWindowTitle(ElapsedPrefix(recordingClock_.elapsed()) + usualTitle_);
}

void TfMain::StopRecording() {
    if (recordState_ == RecordState::Idle) return;
    if (CaptureGraph) CaptureGraph->StopRecording();
    RecordingEnded();
}

void TfMain::RecordingEnded() {
    const bool titled = recordState_ == RecordState::Recording;
    recordState_ = RecordState::Idle;
    recordingTitleTimer_.stop();
    if (titled) setWindowTitle(usualTitle_);
    SetRecordCaption();
    if (recordRun_) {
        // A timed run ends with its recording, however that ended.
        recordRun_ = false;
        recordRunTimer_.stop();
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) close();
        });
    }
}

void TfMain::SetRecordCaption() {
    acRecord->setText(UnslottedCaptionText(
        RecordingRuns() ? UnslottedCaption::StopRecording : UnslottedCaption::RecordVideo, GetParamText(24)));
}

QString TfMain::UsualTitle() const {
    return recordState_ == RecordState::Recording ? usualTitle_ : windowTitle();
}

void TfMain::SetUsualTitle(const QString &title) {
    if (recordState_ != RecordState::Recording) {
        setWindowTitle(title);
        return;
    }
    usualTitle_ = title;
    ShowRecordingTime();
}

void TfMain::StartRecordRun() {
    // Its length counts from the first frame recorded; until then it
    // bounds the wait for that frame.
    recordRun_ = true;
    recordRunTimer_.setSingleShot(true);
    connect(&recordRunTimer_, &QTimer::timeout, this, Guarded([this] {
                if (recordState_ == RecordState::Starting)
                    LensoraApplication::ReportError(
                        QStringLiteral("No recording was made: the camera sent no picture."));
                StopRecording();
            }));
    // Nothing to record: the run ends at once as failed, as a timed snapshot
    // run does.
    if (!VideoRunning() || !acRecord->isEnabled()) {
        recordRun_ = false;
        LensoraApplication::ReportError(QStringLiteral("No recording was made: the live view is not running."));
        if (VideoRunning()) StopVideo();
        close();
        return;
    }
    RunGuarded([this] { acRecordExecute(); });
    if (recordState_ == RecordState::Idle) {   // it could not start; the error is reported
        recordRun_ = false;
        close();
        return;
    }
    recordRunTimer_.start(kRecordRunStartMs);
}
