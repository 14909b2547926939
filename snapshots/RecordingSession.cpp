#include "snapshots/RecordingSession.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

namespace {
constexpr int kTitleTickMs = 1000;
// What a timer can count in milliseconds (24 days).
constexpr int kLongestRunSeconds = std::numeric_limits<int>::max() / 1000;

qint64 SteadyMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}
}  // namespace

QString RecordingTitlePrefix(qint64 elapsedMs) {
    const qint64 seconds = elapsedMs / 1000;
    const qint64 hours = seconds / 3600;
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    const QString time = hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(minutesSeconds) : minutesSeconds;
    return QStringLiteral("\u25CF %1 \u2014 ").arg(time);
}

RecordingSession::RecordingSession(Clock clock, QObject *parent)
    : QObject(parent), clock_(clock ? std::move(clock) : Clock(SteadyMs)) {
    titleTimer_.setInterval(kTitleTickMs);
    connect(&titleTimer_, &QTimer::timeout, this, [this] { emit TitleChanged(Title()); });
    runTimer_.setSingleShot(true);
    connect(&runTimer_, &QTimer::timeout, this, &RecordingSession::RunTimedOut);
}

void RecordingSession::Begin() {
    if (state_ == State::Idle) state_ = State::Starting;
}

bool RecordingSession::Started(const QString &usualTitle) {
    if (state_ != State::Starting) return false;
    state_ = State::Recording;
    startMs_ = clock_();
    usualTitle_ = usualTitle;
    titleTimer_.start();
    if (timedRun_) runTimer_.start(std::min(runSeconds_, kLongestRunSeconds) * 1000);
    return true;
}

RecordingSession::Ending RecordingSession::End() {
    Ending ending{state_ == State::Recording, timedRun_};
    state_ = State::Idle;
    titleTimer_.stop();
    CancelTimedRun();
    return ending;
}

QString RecordingSession::Title() const { return RecordingTitlePrefix(clock_() - startMs_) + usualTitle_; }

void RecordingSession::SetTimedRun(int seconds) {
    timedRun_ = true;
    runSeconds_ = seconds;
}

void RecordingSession::CancelTimedRun() {
    timedRun_ = false;
    runTimer_.stop();
}

void RecordingSession::AwaitFirstFrame(int timeoutMs) { runTimer_.start(timeoutMs); }
