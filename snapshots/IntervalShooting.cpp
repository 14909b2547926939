// Interval shooting: the shot run again and again on a schedule that counts
// from the first run, and the camera frames of the runs in a time-lapse file.

#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/RunMode.h"
#include "app/uMain.h"
#include "snapshots/ImageWriters.h"
#include "snapshots/ShotNames.h"

#include <QAction>
#include <QFileInfo>

#include <cmath>

namespace {
// A run that is skipped reaches standard error; an unattended run counts it
// as failed (it has fewer files than asked).
void ReportSkip(int run) {
    const QString text =
        QStringLiteral("Interval run %1 was skipped: the run before it was still going on at its time.").arg(run + 1);
    if (CurrentRunMode().unattended) {
        LensoraApplication::ReportError(text);
    } else {
        LensoraApplication::LogError(text);
    }
}
}  // namespace

qint64 TfMain::IntervalRunDueMs(int run) const {
    return std::max(ScreenshotDelay, 0) + std::llround(run * IntervalSeconds * 1000.0);
}

void TfMain::StartIntervalShooting() {
    intervalRuns_ = true;
    intervalRun_ = 0;
    intervalClock_.start();
    intervalTimer_.setTimerType(Qt::PreciseTimer);
    intervalTimer_.setSingleShot(true);
    disconnect(&intervalTimer_, nullptr, this, nullptr);   // a session before this one
    connect(&intervalTimer_, &QTimer::timeout, this, Guarded(this, &TfMain::IntervalTick));
    intervalTimer_.start(static_cast<int>(IntervalRunDueMs(0)));
    if (TimelapseFps > 0) {
        const QString path = QFileInfo(RecordingFileName()).absoluteFilePath();
        timelapse_ = OpenTimelapseWriter(path, TimelapseFps);
        LensoraApplication::ReportWrittenFile(path);
    }
}

void TfMain::StopIntervalShooting() {
    intervalRuns_ = false;
    intervalTimer_.stop();
    if (timelapse_) timelapse_->Finish();
    timelapse_.reset();
}

void TfMain::AddTimelapseFrame(const VideoFrame &frame) {
    if (!timelapse_ || frame.isNull()) return;
    const QImage picture = frame.ToImage();
    timelapse_->AddJpeg(EncodeJpeg(picture, ClampJpegQuality(GetParamInt(Row::JpegQuality))), picture.size());
}

void TfMain::IntervalTick() {
    if (!intervalRuns_) return;
    const bool unattended = CurrentRunMode().unattended;
    const int errorsBefore = LensoraApplication::ReportedErrorCount();
    if (ShotRunActive()) {
        // A run of F6 is still going on: this one is skipped like any other.
        ReportSkip(intervalRun_);
    } else if (VideoRunning() && acScreenshot->isEnabled()) {
        acScreenshot->trigger();   // the whole run; its errors are reported by it
    } else if (unattended) {
        // Nothing can be taken: the session ends at once as failed.
        StopIntervalShooting();
        LensoraApplication::ReportError(QStringLiteral("No snapshot was taken: the live view is not running."));
        if (VideoRunning()) StopVideo();
        close();
        return;
    }
    if (!intervalRuns_) return;   // stopped during the run (Esc, closing)
    // Someone at the window: a failed run ends the shooting, with one message.
    if (!unattended && LensoraApplication::ReportedErrorCount() > errorsBefore) {
        StopIntervalShooting();
        return;
    }
    // Runs that fell due while this one went on are skipped, not stacked:
    // the schedule stays where it was.
    int next = intervalRun_ + 1;
    const qint64 nowMs = intervalClock_.elapsed();
    const auto left = [this](int run) { return IntervalCount == 0 || run < IntervalCount; };
    for (; left(next) && IntervalRunDueMs(next) <= nowMs; ++next) {
        ReportSkip(next);
    }
    if (!left(next)) {
        // The last run is done: the program ends as after a timed shot.
        StopIntervalShooting();
        StopVideo();
        close();
        return;
    }
    intervalRun_ = next;
    intervalTimer_.start(static_cast<int>(std::max<qint64>(IntervalRunDueMs(next) - intervalClock_.elapsed(), 0)));
}
