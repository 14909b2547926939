/*
 * Turns frame times, decoding results and errors into at most one failure. The times are atomics,
 * so noting a frame takes no lock, while the failure and its texts change together under mutex_.
 * The stall, decoding and disconnect checks all end in NoteFailure, which keeps the first.
 */
#include "platform/capture/StreamHealth.h"

#include <algorithm>
#include <chrono>

qint64 StreamHealth::SteadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

StreamHealth::StreamHealth(QString deviceName, std::function<void()> report, Clock clock)
    : deviceName_(std::move(deviceName)), report_(std::move(report)), clock_(std::move(clock)) {}

qint64 StreamHealth::NoteArrival() {
    const qint64 now = clock_();
    lastFrameMs_ = now;
    return now;
}

void StreamHealth::NoteDecoded(qint64 arrivedMs, bool decoded) {
    if (decoded) {
        lastDecodedMs_ = arrivedMs;
        return;
    }
    qint64 expected = kNever;
    // Stores only over kNever, so a first bad frame at 1000 starts the count: one at 3999 passes,
    // one at 4000 reports.
    lastDecodedMs_.compare_exchange_strong(expected, arrivedMs);  // failing from the start counts from now
    if (arrivedMs - lastDecodedMs_.load() >= kUndecodableMs) {
        NoteFailure(QString(),
                    QStringLiteral("The camera \"%1\" sends pictures that cannot be decoded.").arg(deviceName_));
    }
}

void StreamHealth::CheckForStall() {
    const qint64 last = lastFrameMs_.load();
    if (last == kNever) return;
    // An interval of 2000 ms allows 6000 ms; one of 33 ms, or an unknown 0, allows 5000.
    if (clock_() - last > std::max(kStallMs, 3 * frameIntervalMs_.load())) {
        NoteFailure(QString(), QStringLiteral("The camera \"%1\" stopped sending pictures.").arg(deviceName_));
    }
}

void StreamHealth::NoteDisconnected() {
    NoteFailure(QString(), QStringLiteral("The camera \"%1\" was disconnected.").arg(deviceName_));
}

void StreamHealth::NoteFailure(const QString &reason, const QString &text) {
    {
        std::lock_guard lock(mutex_);
        if (failed_) return;
        failed_ = true;
        failureReason_ = reason;
        failureText_ = text;
    }
    // Called after the lock is released: a report that read FailureText at once would otherwise
    // deadlock on mutex_.
    if (report_) report_();
}

bool StreamHealth::HasFailed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

QString StreamHealth::FailureText() const {
    std::lock_guard lock(mutex_);
    return failureText_;
}

QString StreamHealth::FailureReason() const {
    std::lock_guard lock(mutex_);
    return failureReason_;
}
