// Snapshot bursts through the real run (F6 on the main window, mode 0, delay 0)
// against the bare writers on the same frames in the same folder, and the peak
// memory of buffered bursts.
//
// The camera is a stand-in back end holding one 1920x1080 camera-like frame in
// RGB32, shared like the GStreamer back end's frames, handed out as a new frame
// at every grab (the same pixels, no copy): a shot never saves a frame its run
// has saved already, so every shot of a burst meets a new one, as from a
// camera faster than the shots. A buffered run then holds one 24-bit copy per
// shot.
//
// Throughput: each round writes every format, buffered and not, three ways in
// turn, each way leading in turn, in a fresh folder: the burst (F6), the same
// grabs and writers in the run's order without the run (so the difference is
// the run's own cost), and the bare writers on the camera's frame in hand (the
// target's reference). The table shows medians of process CPU time (other programs
// share the machine), the wall-time ratio and the minor page faults per shot
// (fresh memory is expensive on some virtual machines). Each burst names its
// files with a stamp down to the millisecond; the "files" column counts what
// the burst left, so a shot written over another would show as fewer files
// than shots.
//
// Memory: each buffered burst runs once more in a child process of its own,
// which reports its resident size before the burst (windows, settings and
// camera ready) and its peak (VmHWM) after it.
//
//   snapshot_burst_bench [--rounds N] [--shots N] [--dir FOLDER]

#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "bench/CameraLikeFrame.h"
#include "settings/SettingsMain.h"
#include "snapshots/ImageWriters.h"
#include "snapshots/ShotNames.h"
#include "tests/support/NullCaptureBackend.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A running camera with one picture: every grab sees the same frame, or with
// `newFramePerGrab` a new frame (the same pixels, no copy) each time.
std::unique_ptr<CaptureBackend> FixedFrameCamera(const QImage &newest, bool newFramePerGrab) {
    if (!newFramePerGrab) return std::make_unique<NullCaptureBackend>([frame = VideoFrame(newest)] { return frame; });
    return std::make_unique<NullCaptureBackend>([newest] {
        return VideoFrame(QImage(newest.constBits(), newest.width(), newest.height(), newest.bytesPerLine(),
                                 newest.format()));
    });
}

struct Config {
    const char *label;
    int format;    // row 14
    int quality;   // row 13, JPEG only
};
const Config kConfigs[] = {
    {"JPEG q90", kShotJpeg, 90},
    {"JPEG q100", kShotJpeg, 100},
    {"PNG", kShotPng, 0},
    {"BMP", kShotBmp, 0},
};

const char *Extension(int format) {
    return format == kShotJpeg ? ".jpg" : format == kShotPng ? ".png" : ".bmp";
}

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

struct Times {
    double cpu = 0;
    double wall = 0;
    long faults = 0;   // minor page faults: first touches of fresh memory
};

Times Measure(const std::function<void()> &work) {
    const double cpu0 = CpuSeconds();
    const double wall0 = WallSeconds();
    const long faults0 = MinorFaults();
    work();
    return {CpuSeconds() - cpu0, WallSeconds() - wall0, MinorFaults() - faults0};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A line of /proc/self/status, in kB.
long StatusKb(const char *key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

QStringList errors;
volatile int benchmarkSink = 0;   // keeps measured work from being optimised away

// The program's windows and settings, the stand-in camera running.
void SetUpProgram(bool newFramePerGrab = false) {
    LensoraApplication::SetErrorPresenter([](const QString &text) { errors << text; });
    CreateWindows();
    FormSettings->FillValueColumn(FormSettings->DefaultSettings);
    fMain->CaptureGraph = FixedFrameCamera(CameraLikeFrame(4, kWidth, kHeight), newFramePerGrab);
    fMain->acStart->setData(1);   // the view runs
    fMain->acScreenshot->setEnabled(true);
    fMain->show();
    SetParamInt(Row::CaptureMode, 0);   // the camera frame
    SetParamInt(Row::ShotDelayMs, 0);   // no delay
    SetParamText(Row::DateTimeFormat, QStringLiteral("HHNNSSZZZ"));   // down to the millisecond
}

void ConfigureBurst(const Config &config, bool buffered, int shots, const QString &folder) {
    SetParamInt(Row::JpegQuality, config.quality > 0 ? config.quality : 90);
    SetParamInt(Row::ShotFormat, config.format);
    SetParamInt(Row::ShotCount, shots);
    SetParamInt(Row::BufferShots, buffered ? 1 : 0);
    SetParamText(Row::FileMask, QDir(folder).filePath(QStringLiteral("burst_*")));
}

// F6, as the user presses it.
void Shoot() {
    RunGuarded([] { fMain->acScreenshot->trigger(); });
    if (!errors.isEmpty()) {
        std::fprintf(stderr, "snapshot run failed: %s\n", qPrintable(errors.join(QStringLiteral(" | "))));
        std::exit(2);
    }
}

void WriteBare(const Config &config, const QImage &frame, const QString &path) {
    switch (config.format) {
    case kShotJpeg: WriteJpeg(frame, path, config.quality); break;
    case kShotPng: WritePng(frame, path); break;
    default: WriteBmp(frame, path); break;
    }
}

int CountFiles(const QString &folder, const QString &prefix) {
    return static_cast<int>(QDir(folder).entryList({prefix + u'*'}, QDir::Files).size());
}

// One buffered (or not) burst in this process, for the parent's memory table.
int MemoryChild(int configIndex, bool buffered, bool newFrames, int shots, const QString &base) {
    SetUpProgram(newFrames);
    QCoreApplication::processEvents();
    QTemporaryDir folder(QDir(base).filePath(QStringLiteral("snapshot_burst_XXXXXX")));
    ConfigureBurst(kConfigs[configIndex], buffered, shots, folder.path());
    const long idle = StatusKb("VmRSS");
    Shoot();
    const long peak = StatusKb("VmHWM");
    const long after = StatusKb("VmRSS");
    std::printf("MEM %ld %ld %ld %d\n", idle, peak, after, CountFiles(folder.path(), QStringLiteral("burst_")));
    DestroyWindows();
    return 0;
}

struct MemoryResult {
    long idle = -1, peak = -1, after = -1;
    int files = 0;
};

MemoryResult RunMemoryChild(int configIndex, bool buffered, bool newFrames, int shots, const QString &base) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory-child"), QString::number(configIndex), QString::number(buffered ? 1 : 0), QString::number(newFrames ? 1 : 0),
                 QStringLiteral("--shots"), QString::number(shots), QStringLiteral("--dir"), base});
    MemoryResult result;
    if (!child.waitForFinished(600000) || child.exitCode() != 0) return result;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (!line.startsWith("MEM ")) continue;
        const QList<QByteArray> f = line.split(' ');
        if (f.size() < 5) continue;
        result = {f[1].toLong(), f[2].toLong(), f[3].toLong(), f[4].toInt()};
    }
    return result;
}

// The three ways of writing a burst's files that a round compares.
enum Arm { kBurst, kGrabAndWrite, kBare, kArms };

struct Figures {
    std::vector<double> cpu[kArms], wall[kArms], faults[kArms];
    int minFiles = 1 << 30;
};

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    LensoraApplication app(argc, argv);

    int rounds = 5;
    int shots = 50;
    QString base = QDir::tempPath();
    int childConfig = -1;
    bool childBuffered = false;
    bool childNewFrames = false;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--rounds")) rounds = std::max(1, next.toInt()), ++i;
        else if (a == QLatin1String("--shots")) shots = std::max(1, next.toInt()), ++i;
        else if (a == QLatin1String("--dir")) base = next, ++i;
        else if (a == QLatin1String("--memory-child") && i + 3 < args.size()) {
            childConfig = next.toInt();
            childBuffered = args[i + 2].toInt() != 0;
            childNewFrames = args[i + 3].toInt() != 0;
            i += 3;
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--shots N] [--dir FOLDER]\n", argv[0]);
            return 1;
        }
    }
    if (childConfig >= 0 && childConfig < int(std::size(kConfigs)))
        return MemoryChild(childConfig, childBuffered, childNewFrames, shots, base);

    std::printf("Snapshot bursts: %d shots of %dx%d, mode 0, delay 0, %d rounds interleaved, folder %s\n", shots,
                kWidth, kHeight, rounds, qPrintable(base));

    // Memory first, each buffered burst in a fresh process (one unbuffered
    // burst for comparison).
    const double budgetMb = 1.1 * shots * double(kWidth) * kHeight * 3 / 1e6;
    std::printf("\nPeak memory (child process per burst; budget 1.1 x %d x %d x %d x 3 = %.0f MB above idle)\n", shots,
                kWidth, kHeight, budgetMb);
    std::printf("%-10s %-9s %-7s %10s %10s %12s %10s %6s %s\n", "format", "buffered", "frames", "idle MB",
                "peak MB", "peak-idle MB", "after MB", "files", "within budget");
    bool memoryMet = true;
    const auto memoryRow = [&](int c, bool buffered, bool newFrames) {
        const MemoryResult m = RunMemoryChild(c, buffered, newFrames, shots, base);
        const double rise = (m.peak - m.idle) * 1024.0 / 1e6;
        const bool ok = m.idle > 0 && rise <= budgetMb;
        if (buffered) memoryMet = memoryMet && ok;
        std::printf("%-10s %-9s %-7s %10.1f %10.1f %12.1f %10.1f %6d %s\n", kConfigs[c].label,
                    buffered ? "yes" : "no", newFrames ? "new" : "same",
                    m.idle * 1024.0 / 1e6, m.peak * 1024.0 / 1e6, rise, m.after * 1024.0 / 1e6, m.files,
                    m.idle < 0 ? "child failed" : ok ? "yes" : "NO");
        std::fflush(stdout);
    };
    // A shot never saves a frame the run has saved already: every shot
    // meets a new frame.
    for (int c = 0; c < int(std::size(kConfigs)); ++c) memoryRow(c, true, true);
    memoryRow(0, false, true);
    std::printf("  frames: every shot sees a new camera frame.\n");

    SetUpProgram(true);
    QCoreApplication::processEvents();

    // What a burst pays per shot besides the writer: the grab and the name;
    // and what fresh memory costs on this machine.
    {
        std::vector<double> grab, name, touch;
        for (int i = 0; i < 30; ++i) {
            QImage shot;
            grab.push_back(Measure([&] { shot = fMain->CaptureGraph->GrabFrameRgb24(); }).cpu);
            name.push_back(Measure([] { (void)ShotFileName(kShotJpeg); }).cpu);
        }
        for (int i = 0; i < 10; ++i) {
            // Straight from the system: the heap would hand back pages
            // already touched.
            touch.push_back(Measure([] {
                const size_t size = size_t(kWidth) * kHeight * 3;
                void *fresh = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (fresh == MAP_FAILED) return;
                std::memset(fresh, 1, size);
                benchmarkSink = benchmarkSink + static_cast<char *>(fresh)[size / 2];
                munmap(fresh, size);
            }).cpu);
        }
        std::printf("\nPer shot besides the writer (median CPU): a 24-bit copy of a new frame, as a buffered burst "
                    "makes, %.2f ms (memory reused), file name %.3f ms.\nFirst touch of a fresh %dx%dx3 picture: %.1f ms "
                    "(%.1f us per 4 kB page).\n",
                    Median(grab) * 1e3, Median(name) * 1e3, kWidth, kHeight, Median(touch) * 1e3,
                    Median(touch) * 1e6 / (kWidth * kHeight * 3 / 4096.0));
    }

    // The bare writers get the camera's frame as it comes.
    const QImage frame = fMain->CaptureGraph->NewestFrame().ToImage();
    std::vector<Figures> rows(std::size(kConfigs) * 2);
    for (int r = 0; r < rounds; ++r) {
        for (int c = 0; c < int(std::size(kConfigs)); ++c) {
            for (int buffered = 0; buffered < 2; ++buffered) {
                Figures &row = rows[size_t(c * 2 + buffered)];
                const Config &config = kConfigs[c];
                QTemporaryDir folder(QDir(base).filePath(QStringLiteral("snapshot_burst_XXXXXX")));
                if (!folder.isValid()) {
                    std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(base));
                    return 2;
                }
                ConfigureBurst(config, buffered != 0, shots, folder.path());
                const auto path = [&](const char *prefix, int i) {
                    return folder.filePath(QStringLiteral("%1_%2%3").arg(QLatin1String(prefix)).arg(i).arg(
                        QLatin1String(Extension(config.format))));
                };
                const std::function<void()> work[kArms] = {
                    Shoot,
                    // The run's grabs and writes in the run's order, without
                    // the run: what is left is the run's own cost.
                    [&] {
                        if (buffered) {
                            // The newest frame's picture held as it is; once
                            // a newer frame comes, one 24-bit copy of the
                            // older one, shared by the shots that saw it.
                            std::vector<QImage> held;
                            for (int i = 0; i < shots; ++i) {
                                const QImage newest = fMain->CaptureGraph->NewestFrame().ToImage();
                                if (!held.empty() && newest.cacheKey() != held.back().cacheKey()) {
                                    const QImage compact = held.back().convertToFormat(QImage::Format_RGB888);
                                    for (auto it = held.rbegin();
                                         it != held.rend() && it->format() != QImage::Format_RGB888; ++it)
                                        *it = compact;
                                }
                                held.push_back(newest);
                            }
                            for (int i = 0; i < shots; ++i) {
                                WriteBare(config, held[size_t(i)], path("grab", i));
                                held[size_t(i)] = QImage();
                            }
                        } else {
                            for (int i = 0; i < shots; ++i)
                                WriteBare(config, fMain->CaptureGraph->NewestFrame().ToImage(), path("grab", i));
                        }
                    },
                    [&] {
                        for (int i = 0; i < shots; ++i) WriteBare(config, frame, path("bare", i));
                    },
                };
                // Each arm leads in turn, so none always meets the same state
                // of the heap, and each starts on an empty folder with nothing
                // left to write back: a later arm would otherwise pay for
                // reclaiming the page cache the earlier ones filled.
                const QString prefixes[kArms] = {QStringLiteral("burst_"), QStringLiteral("grab_"),
                                                 QStringLiteral("bare_")};
                for (int k = 0; k < kArms; ++k) {
                    const int arm = (k + r + c + buffered) % kArms;
                    const Times t = Measure(work[arm]);
                    row.cpu[arm].push_back(t.cpu);
                    row.wall[arm].push_back(t.wall);
                    row.faults[arm].push_back(double(t.faults));
                    if (arm == kBurst)
                        row.minFiles = std::min(row.minFiles, CountFiles(folder.path(), prefixes[arm]));
                    for (const QString &name : QDir(folder.path()).entryList({prefixes[arm] + u'*'}, QDir::Files))
                        QFile::remove(folder.filePath(name));
                    sync();
                }
            }
        }
        std::fprintf(stderr, "round %d of %d done\n", r + 1, rounds);
    }

    std::printf("\nThroughput in shots per second of CPU time, medians of %d rounds.\n"
                "  burst: F6 through the run; grab+write: the same grabs and writers in the run's order without\n"
                "  the run; bare: the writers on the camera's frame in hand. Target: burst/bare >= 0.90.\n",
                rounds);
    std::printf("%-10s %-4s %8s %10s %8s %11s %11s %11s %11s %6s\n", "format", "buf", "burst", "grab+write", "bare",
                "burst/bare", "burst/g+w", "wall b/bare", "faults/shot", "files");
    bool speedMet = true;
    for (int c = 0; c < int(std::size(kConfigs)); ++c) {
        for (int buffered = 0; buffered < 2; ++buffered) {
            const Figures &row = rows[size_t(c * 2 + buffered)];
            double cpuRate[kArms], wallRate[kArms];
            for (int arm = 0; arm < kArms; ++arm) {
                cpuRate[arm] = shots / Median(row.cpu[arm]);
                wallRate[arm] = shots / Median(row.wall[arm]);
            }
            const double ratio = cpuRate[kBurst] / cpuRate[kBare];
            speedMet = speedMet && ratio >= 0.9;
            const QString faults = QStringLiteral("%1/%2").arg(qRound(Median(row.faults[kBurst]) / shots)).arg(
                qRound(Median(row.faults[kBare]) / shots));
            std::printf("%-10s %-4s %8.1f %10.1f %8.1f %11.2f %11.2f %11.2f %11s %6d\n", kConfigs[c].label,
                        buffered ? "yes" : "no", cpuRate[kBurst], cpuRate[kGrabAndWrite], cpuRate[kBare], ratio,
                        cpuRate[kBurst] / cpuRate[kGrabAndWrite], wallRate[kBurst] / wallRate[kBare],
                        qPrintable(faults), row.minFiles);
        }
    }
    std::printf("  faults/shot: minor page faults per shot, burst/bare.\n");
    std::printf("\nTargets: throughput >= 0.9 x bare (CPU): %s; buffered peak within budget: %s\n",
                speedMet ? "met" : "NOT met", memoryMet ? "met" : "NOT met");
    DestroyWindows();
    return 0;
}
