// Recording the live view's stream into a file (F7), and the timed recording
// run of "-record=".

#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "base/LensoraError.h"
#include "localization/UnslottedCaptions.h"
#include "snapshots/ShotNames.h"

#include <QAction>
#include <QFileInfo>


namespace {
// A timed run whose recording has no frame by then ends as failed.
constexpr int kRecordRunStartMs = 5000;
}  // namespace

void TfMain::acRecordExecute() {
    if (Recording.state() == RecordingSession::State::Starting) return;   // a second press while it starts
    if (Recording.state() == RecordingSession::State::Recording) {
        StopRecording();
        return;
    }
    if (!CaptureGraph || !acRecord->isEnabled()) return;   // no live view
    StartRecordingInto(RecordingFileName());
}

void TfMain::StartRecordingInto(const QString &recordingPath) {
    const QString path = QFileInfo(recordingPath).absoluteFilePath();
    // A script learns the file once it holds a frame (one without any is
    // not left behind).
    CaptureGraph->StartRecording(path, {[this, path] {
                                            if (RecordingStarted()) LensoraApplication::ReportWrittenFile(path);
                                        },
                                        [this](const QString &text) {
                                            RecordingEnded();
                                            LensoraApplication::ReportError(text);
                                        }});
    Recording.Begin();
    SetRecordCaption();
}

bool TfMain::RecordingStarted() {
    if (!Recording.Started(windowTitle())) return false;
    connect(&Recording, &RecordingSession::TitleChanged, this, &QWidget::setWindowTitle, Qt::UniqueConnection);
    setWindowTitle(Recording.Title());
    return true;
}

void TfMain::StopRecording() {
    if (!Recording.Runs()) return;
    if (CaptureGraph) CaptureGraph->StopRecording();
    RecordingEnded();
}

void TfMain::RecordingEnded() {
    const RecordingSession::Ending ending = Recording.End();
    if (ending.wasRecording) setWindowTitle(Recording.UsualTitle());
    SetRecordCaption();
    if (ending.timedRun) {
        // A timed run ends with its recording, however that ended.
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) close();
        });
    }
}

void TfMain::SetRecordCaption() {
    acRecord->setText(UnslottedCaptionText(
        RecordingRuns() ? UnslottedCaption::StopRecording : UnslottedCaption::RecordVideo,
        GetParamText(Row::Language)));
}

QString TfMain::UsualTitle() const {
    if (!shotNotice_.isEmpty()) return titleUnderNotice_;
    return Recording.state() == RecordingSession::State::Recording ? Recording.UsualTitle() : windowTitle();
}

void TfMain::SetUsualTitle(const QString &title) {
    if (!shotNotice_.isEmpty()) {
        titleUnderNotice_ = title;   // shown when the notice ends
        return;
    }
    ShowUsualTitle(title);
}

void TfMain::ShowUsualTitle(const QString &title) {
    if (Recording.state() != RecordingSession::State::Recording) {
        setWindowTitle(title);
        return;
    }
    Recording.SetUsualTitle(title);
    setWindowTitle(Recording.Title());
}

void TfMain::StartRecordRun() {
    // Its length counts from the first frame recorded; until then it
    // bounds the wait for that frame.
    Recording.SetTimedRun(RecordSeconds);
    connect(&Recording, &RecordingSession::RunTimedOut, this, Guarded([this] {
                if (Recording.state() == RecordingSession::State::Starting)
                    LensoraApplication::ReportError(
                        QStringLiteral("No recording was made: the camera sent no picture."));
                StopRecording();
            }));
    // Nothing to record: the run ends at once as failed, as a timed snapshot
    // run does.
    if (!VideoRunning() || !acRecord->isEnabled()) {
        Recording.CancelTimedRun();
        LensoraApplication::ReportError(WaitingForCamera() ? NotConnectedText()
                                                           : QStringLiteral("No recording was made: the live view is not running."));
        if (VideoRunning()) StopVideo();
        close();
        return;
    }
    RunGuarded([this] { acRecordExecute(); });
    if (!Recording.Runs()) {   // it could not start; the error is reported
        Recording.CancelTimedRun();
        close();
        return;
    }
    Recording.AwaitFirstFrame(kRecordRunStartMs);
}
