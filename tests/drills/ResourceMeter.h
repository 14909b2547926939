#pragma once
// What a stretch of code costs the process: wall time, CPU time, and the
// highest resident memory it reached above where it started. The peak is the
// kernel's high-water mark, which the meter resets when it starts (writing 5
// to /proc/self/clear_refs); where that is refused the peak is unknown. Memory
// freed before the start is handed back to the system first, so that what an
// earlier case left in the heap does not hide the growth of the next one.

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <ctime>
#include <malloc.h>

class ResourceMeter {
public:
    ResourceMeter() {
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        peakKnown_ = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        startRssBytes_ = StatusBytes("VmRSS:");
        startCpu_ = ProcessCpuSeconds();
        wall_.start();
    }

    double WallSeconds() const { return static_cast<double>(wall_.nsecsElapsed()) / 1e9; }
    double CpuSeconds() const { return ProcessCpuSeconds() - startCpu_; }
    bool PeakKnown() const { return peakKnown_; }
    // How far the resident memory rose above its level at the start; -1 when
    // the peak is unknown.
    qint64 PeakGrowthBytes() const { return peakKnown_ ? StatusBytes("VmHWM:") - startRssBytes_ : -1; }

    // A line for the test's output: "<label>: 1.23 s, 0.98 s CPU, peak +456 MiB".
    QString Summary(const QString &label) const {
        const QString peak = peakKnown_ ? QStringLiteral("+%1 MiB").arg(PeakGrowthBytes() >> 20)
                                        : QStringLiteral("unknown");
        return QStringLiteral("%1: %2 s, %3 s CPU, peak %4")
            .arg(label)
            .arg(WallSeconds(), 0, 'f', 2)
            .arg(CpuSeconds(), 0, 'f', 2)
            .arg(peak);
    }

    static double ProcessCpuSeconds() {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }

private:
    // A "<name> <n> kB" line of /proc/self/status, in bytes; -1 when missing.
    static qint64 StatusBytes(const char *name) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith(name)) continue;
            return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return -1;
    }

    QElapsedTimer wall_;
    double startCpu_ = 0;
    qint64 startRssBytes_ = 0;
    bool peakKnown_ = false;
};
