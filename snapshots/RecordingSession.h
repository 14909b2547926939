#pragma once
// The state of the main window's recording (F7 and the "-record=" run):
// whether one is starting or running, the time it has run, the title that
// shows that time, and the length of a timed run. The window starts and stops
// the back end's recording and shows what this says. GUI thread only.

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// "● 00:12 — ", hours only when there are some.
QString RecordingTitlePrefix(qint64 elapsedMs);

class RecordingSession : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Starting, Recording };
    // Milliseconds of a steady clock; the tests give one of their own.
    using Clock = std::function<qint64()>;

    explicit RecordingSession(Clock clock = {}, QObject *parent = nullptr);

    State state() const { return state_; }
    bool Runs() const { return state_ != State::Idle; }

    // Idle to Starting: the back end was asked to record.
    void Begin();
    // Starting to Recording, on the first frame recorded: the time counts from
    // here, the title shows it each second and a timed run gets its length.
    // False, and nothing changes, when no recording was starting.
    bool Started(const QString &usualTitle);
    struct Ending {
        bool wasRecording = false;   // the title showed the time
        bool timedRun = false;       // a "-record=" run ends with it
    };
    // Back to Idle, however the recording ended.
    Ending End();

    // The title while recording: the elapsed time, then the usual title.
    QString Title() const;
    // The title without the time; the one given to Started or SetUsualTitle.
    QString UsualTitle() const { return usualTitle_; }
    void SetUsualTitle(const QString &title) { usualTitle_ = title; }

    // A "-record=" run of `seconds`, counted from the first frame recorded.
    void SetTimedRun(int seconds);
    void CancelTimedRun();
    bool TimedRun() const { return timedRun_; }
    // Until the first frame, the run's timer bounds the wait for it.
    void AwaitFirstFrame(int timeoutMs);
    // What is left of the run's length or of that wait; -1 when neither runs.
    int RunTimeLeftMs() const { return runTimer_.remainingTime(); }

signals:
    // Each second while recording, with Title().
    void TitleChanged(const QString &title);
    // The timed run's length has passed, or its first frame did not come.
    void RunTimedOut();

private:
    Clock clock_;
    State state_ = State::Idle;
    qint64 startMs_ = 0;
    QString usualTitle_;
    QTimer titleTimer_;
    bool timedRun_ = false;
    int runSeconds_ = 0;
    QTimer runTimer_;
};
