#pragma once
// How a running stream fares, for any back end: its first failure, kept and
// reported once (elements downstream of a failed one post their own errors,
// which add nothing); a camera that delivered frames and then stopped; a
// compressed stream whose frames have only failed to decode for a while (a bad
// frame now and then, a USB hiccup, is only skipped).
//
// Threads: the streaming threads note frames and failures, the GUI thread
// checks for a stall and reads the failure; every member may be called from
// any thread. The clock is injected so that the time rules can be tested
// without waiting.

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <limits>
#include <mutex>

class StreamHealth {
public:
    // Milliseconds of a steady clock.
    using Clock = std::function<qint64()>;
    static qint64 SteadyNowMs();

    // A stream that delivered frames and then none for this long (or for
    // three of its frame intervals, if longer) is taken for a stalled camera.
    static constexpr qint64 kStallMs = 5000;
    // A compressed stream whose frames have only failed to decode for this
    // long is reported.
    static constexpr qint64 kUndecodableMs = 3000;

    // `report` runs once, on the thread that noted the first failure; it must
    // post a queued call.
    StreamHealth(QString deviceName, std::function<void()> report, Clock clock = &SteadyNowMs);

    // Before the stream runs: its frame interval, 0 when unknown.
    void SetFrameInterval(qint64 intervalMs) { frameIntervalMs_ = intervalMs; }

    // A frame came (shown or not). Returns the time it came.
    qint64 NoteArrival();
    // A compressed frame that came at `arrivedMs` decoded, or did not.
    void NoteDecoded(qint64 arrivedMs, bool decoded);
    // The GUI thread's regular look: a stream that delivered frames and then
    // none for longer than the stall time fails.
    void CheckForStall();
    // The stream's device went away.
    void NoteDisconnected();
    // An error of the stream: `reason` in the framework's own words (empty
    // when it has none), `text` what the user reads. Only the first counts.
    void NoteFailure(const QString &reason, const QString &text);

    bool HasFailed() const;
    QString FailureText() const;
    QString FailureReason() const;

private:
    static constexpr qint64 kNever = std::numeric_limits<qint64>::min();

    const QString deviceName_;
    const std::function<void()> report_;
    const Clock clock_;
    std::atomic<qint64> frameIntervalMs_{0};
    std::atomic<qint64> lastFrameMs_{kNever};     // of the newest frame
    std::atomic<qint64> lastDecodedMs_{kNever};   // of the newest compressed frame that decoded
    mutable std::mutex mutex_;
    bool failed_ = false;     // guarded by mutex_
    QString failureReason_;   // guarded by mutex_
    QString failureText_;     // guarded by mutex_
};
