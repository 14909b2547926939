// Snapshot runs of the main window with a virtual camera.

#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "capture/CaptureTestSupport.h"
#include "settings/SettingsMain.h"
#include "support/NullCaptureBackend.h"
#include "support/ScopedRunMode.h"
#include "support/WindowsFixture.h"
#include "video/VideoWindow.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <functional>
#include <tuple>
#include <jpeglib.h>

namespace {

// ---- The quality a JPEG file was written at, read back from its luminance
// quantization table: the IJG quality whose scaling of the example table of
// the JPEG standard (Annex K, natural order) gives that table exactly.

constexpr std::array<int, 64> kAnnexKLuminance = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,   //
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,   //
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,   //
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// The IJG scaling, limited to baseline tables (at most 255).
std::array<int, 64> ScaledTable(int quality) {
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    std::array<int, 64> table{};
    for (size_t i = 0; i < table.size(); ++i) table[i] = std::clamp((kAnnexKLuminance[i] * scale + 50) / 100, 1, 255);
    return table;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// The file's first quantization table, or false when it cannot be read. No
// object with a destructor lives here: libjpeg leaves by longjmp.
bool ReadLuminanceTable(const char *path, std::array<int, 64> &table) {
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<JpegErrors *>(common->err)->jump, 1);
    };
    volatile bool read = false;   // kept across the longjmp
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
        if (const JQUANT_TBL *luminance = info.quant_tbl_ptrs[0]) {
            for (size_t i = 0; i < table.size(); ++i) table[i] = luminance->quantval[i];
            read = true;
        }
    }
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return read;
}

// 1..100; 0 when the table is no scaling of the example table, -1 when the
// file cannot be read.
int JpegQualityOf(const QString &path) {
    std::array<int, 64> table{};
    if (!ReadLuminanceTable(QFile::encodeName(path).constData(), table)) return -1;
    for (int quality = 1; quality <= 100; ++quality) {
        if (ScaledTable(quality) == table) return quality;
    }
    return 0;
}

class SnapshotRun : public RecordingWindowsFixture {
protected:
    QTemporaryDir dir;

    void SetUp() override {
        RecordingWindowsFixture::SetUp();
        SetParamText(Row::Device, QStringLiteral("Virtual Camera 1"));
        SetParamText(Row::Format,
                     QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits"));
        SetParamText(Row::FileMask, dir.filePath(QStringLiteral("shot_*")));
        fMain->acRefreshExecute();
        fMain->ApplyParameters();
        fMain->show();
    }
    static void StartView() {
        fMain->acStartExecute();
        ASSERT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); }));
    }
    static void Shoot() {
        RunGuarded([] { fMain->acScreenshot->trigger(); });
    }
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    // Runs `step` at every pass of the event loop, so at each point where a
    // run handles events (before each shot and each write), until `timer` goes.
    static void AtEachEventPass(QTimer &timer, const std::function<void()> &step) {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, step);
        timer.start();
    }
    QImage Read(const QString &name) const { return QImageReader(dir.filePath(name)).read(); }
};

TEST_F(SnapshotRun, NothingWhileTheViewIsStopped) {
    EXPECT_FALSE(fMain->acScreenshot->isEnabled());
    Shoot();
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(SnapshotRun, CaptureModesAndFormats) {
    SetParamInt(Row::Scale, 50);
    SetParamInt(Row::Flip, 1);   // the display is flipped; frames are not
    fMain->ApplyParameters();
    StartView();
    struct Case {
        int mode, format;
        const char *extension;
        QSize size;
        bool flipped;
    };
    const QSize box = fMain->VideoBox->size();
    const Case cases[] = {
        {0, 0, ".bmp", QSize(640, 480), false},
        {3, 2, ".png", QSize(320, 240), false},
        {1, 7, ".bmp", box, true},   // a format outside 0..2 writes BMP
        {2, 1, ".jpg", QGuiApplication::primaryScreen()->size(), false},
    };
    for (const Case &c : cases) {
        const QStringList before = Files();
        SetParamInt(Row::CaptureMode, c.mode);
        SetParamInt(Row::ShotFormat, c.format);
        Shoot();
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        QStringList added = Files();
        for (const QString &f : before) added.removeOne(f);
        ASSERT_EQ(added.size(), 1) << "mode " << c.mode;
        EXPECT_TRUE(added[0].startsWith(QStringLiteral("shot_"))) << added[0].toStdString();
        EXPECT_TRUE(added[0].endsWith(QLatin1String(c.extension))) << added[0].toStdString();
        const QImage image = Read(added[0]);
        EXPECT_EQ(image.size(), c.size) << "mode " << c.mode;
        if (c.mode == 0 || c.mode == 3) {
            EXPECT_EQ(MarkedCorners(image, IsRed), kTopLeftOnly) << "mode " << c.mode;
        }
        if (c.mode == 1) {
            // The picture is 320 x 240 at 1, 1 and mirrored: its marker sits
            // at the picture's top right.
            EXPECT_TRUE(IsRed(image.pixel(1 + 320 - 20, 1 + 10)));
            EXPECT_FALSE(IsRed(image.pixel(1 + 20, 1 + 10)));
        }
    }
}

// At scale 0 the scaled frame has the size the view shows it at: the panel's.
TEST_F(SnapshotRun, AScaledFrameAtScaleZeroHasThePanelsSize) {
    SetParamInt(Row::Scale, 0);
    fMain->ApplyParameters();
    StartView();
    SetParamInt(Row::CaptureMode, 3);
    Shoot();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    ASSERT_EQ(Files().size(), 1);
    EXPECT_EQ(Read(Files()[0]).size(), fMain->VideoBox->size());
    EXPECT_EQ(fMain->VideoWindow->size(), fMain->VideoBox->size());
}

// Row 13 is the quality the file is written at, limited to 1..100.
TEST_F(SnapshotRun, JpegShotsAreWrittenAtTheQualityOfRow13) {
    StartView();
    SetParamInt(Row::ShotFormat, 1);
    SetParamInt(Row::CaptureMode, 0);
    const struct {
        int row13, quality;
    } rows[] = {{0, 1}, {50, 50}, {100, 100}, {150, 100}, {75, 75}};
    for (const auto &row : rows) {
        SetParamText(Row::DateTimeFormat, QStringLiteral("'q%1'").arg(row.row13));
        SetParamInt(Row::JpegQuality, row.row13);
        Shoot();
        const QString name = QStringLiteral("shot_q%1.jpg").arg(row.row13);
        ASSERT_TRUE(Files().contains(name)) << row.row13;
        EXPECT_EQ(JpegQualityOf(dir.filePath(name)), row.quality) << "row 13 = " << row.row13;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// Row 21 is a wait before each shot, the first and a single one included:
// the stamps of shots written at once lie at least the wait apart, and a run
// lasts at least the waits of all its shots.
TEST_F(SnapshotRun, EachShotWaitsRow21First) {
    StartView();
    const int waitMs = 120;
    SetParamInt(Row::CaptureMode, 0);
    SetParamInt(Row::ShotDelayMs, waitMs);
    SetParamText(Row::DateTimeFormat, QStringLiteral("YYYYMMDDHHNNSSZZZ"));
    const struct {
        int count, buffered;
    } runs[] = {{1, 0}, {3, 0}, {3, 1}};
    for (const auto &run : runs) {
        for (const QString &name : Files()) QFile::remove(dir.filePath(name));
        SetParamInt(Row::ShotCount, run.count);
        SetParamInt(Row::BufferShots, run.buffered);
        QElapsedTimer lasted;
        lasted.start();
        Shoot();
        const qint64 lastedMs = lasted.elapsed();
        ASSERT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        EXPECT_GE(lastedMs, run.count * waitMs) << run.count << " shots, buffered " << run.buffered;
        if (run.buffered) continue;   // buffered writes follow each other at once
        const QStringList names = Files();
        ASSERT_EQ(names.size(), run.count);
        for (qsizetype i = 1; i < names.size(); ++i) {
            const auto stamp = [](const QString &name) {
                return QDateTime::fromString(name.mid(5, 17), QStringLiteral("yyyyMMddHHmmsszzz"));
            };
            const QDateTime earlier = stamp(names[i - 1]), later = stamp(names[i]);
            ASSERT_TRUE(earlier.isValid() && later.isValid()) << names.join(u' ').toStdString();
            EXPECT_GE(earlier.msecsTo(later), waitMs) << names.join(u' ').toStdString();
        }
    }
}

// A shot of the window shows the picture as the view flips it: the camera's
// marker moves to the corner each flip takes it to.
TEST_F(SnapshotRun, AWindowShotShowsEveryFlip) {
    SetParamInt(Row::Scale, 25);   // 160 x 120 at 1, 1: wholly inside the panel
    SetParamInt(Row::CaptureMode, 1);
    for (int flip : {0, 1, 2, 3, 5}) {
        SetParamInt(Row::Flip, flip);
        fMain->ApplyParameters();
        StartView();
        ASSERT_GE(fMain->VideoBox->width(), 161);
        ASSERT_GE(fMain->VideoBox->height(), 121);
        SetParamText(Row::DateTimeFormat, QStringLiteral("'flip%1'").arg(flip));
        Shoot();
        const QString name = QStringLiteral("shot_flip%1.bmp").arg(flip);
        ASSERT_TRUE(Files().contains(name)) << flip;
        const QImage picture = Read(name).copy(1, 1, 160, 120);
        const std::array<bool, 4> expected = {flip == 0 || flip == 5, flip == 1, flip == 2, flip == 3};
        EXPECT_EQ(MarkedCorners(picture, IsRed), expected) << "flip " << flip;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// A frame that counts its conversions, for a camera without GStreamer.
class CountingPixels final : public FramePixels {
public:
    explicit CountingPixels(std::atomic<int> &conversions) : conversions_(conversions) {}
    QSize Size() const override { return {64, 48}; }
    void ConvertInto(uchar *bits, qsizetype bytesPerLine, QSize size, const QRect &) const override {
        ++conversions_;
        QImage(bits, size.width(), size.height(), bytesPerLine, QImage::Format_RGB32).fill(0xff2080c0u);
    }

private:
    std::atomic<int> &conversions_;
};

// A burst of a camera that hands out one frame only: the frame as the camera
// hands it out, converted once, saved by the first shot only; the other
// shots have no new picture, and say so.
TEST_F(SnapshotRun, ABurstOfOneFrameSavesAndConvertsItOnce) {
    std::atomic<int> conversions{0};
    const VideoFrame frame(std::make_shared<CountingPixels>(conversions));
    fMain->CaptureGraph = std::make_unique<NullCaptureBackend>([frame] { return frame; });
    fMain->acScreenshot->setEnabled(true);   // as a started live view does
    SetParamInt(Row::CaptureMode, 0);
    SetParamInt(Row::ShotCount, 3);
    SetParamText(Row::DateTimeFormat, QStringLiteral("HHNNSSZZZ"));
    for (const int buffered : {0, 1}) {
        SCOPED_TRACE(buffered);
        SetParamInt(Row::BufferShots, buffered);
        SetParamText(Row::FileMask, dir.filePath(QStringLiteral("shot%1_*").arg(buffered)));
        conversions = 0;
        const QStringList before = Files();
        Shoot();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("No picture for 2 of 3 shots"))) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].endsWith(QStringLiteral("the camera has sent no new picture."))) << errors[0].toStdString();
        const QStringList after = Files();
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(Read(after.back()).pixel(10, 10), 0xff2080c0u);
        // The frame's picture was made by the first run already.
        EXPECT_EQ(conversions.load(), buffered ? 0 : 1);
        errors.clear();
    }
}

// Minimized, the window gets no frames; a window shot then shows the camera's
// newest frame, not the last one shown before.
TEST_F(SnapshotRun, AWindowShotOfAMinimizedWindowShowsTheNewestFrame) {
    SetParamInt(Row::CaptureMode, 1);
    fMain->ApplyParameters();
    StartView();
    fMain->showMinimized();
    ASSERT_TRUE(WaitUntil([] { return fMain->VideoWindow->SeenSize().isEmpty(); }));
    DrainEvents();
    const qint64 shownBefore = fMain->VideoWindow->Frame().cacheKey();
    const VideoFrame newest = fMain->CaptureGraph->NewestFrame();
    ASSERT_TRUE(WaitUntil([&] { return fMain->CaptureGraph->NewestFrame().cacheKey() != newest.cacheKey(); }));
    EXPECT_EQ(fMain->VideoWindow->Frame().cacheKey(), shownBefore) << "the minimized window got a frame";
    Shoot();
    EXPECT_EQ(Files().size(), 1);
    EXPECT_NE(fMain->VideoWindow->Frame().cacheKey(), shownBefore);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// A buffered burst holds each shot's own frame until it is written, while the
// camera goes on: before each shot the camera has delivered a newer frame, and
// each file holds the picture its shot took (seen in memory right after it
// was taken), not a later one.
TEST_F(SnapshotRun, ABufferedBurstWritesEachShotsOwnFrame) {
    StartView();
    SetParamInt(Row::CaptureMode, 0);
    SetParamInt(Row::ShotCount, 4);
    SetParamInt(Row::BufferShots, 1);
    SetParamText(Row::DateTimeFormat, QStringLiteral("HHNNSSZZZ"));
    std::map<int, QImage> taken;   // by shot number, deep copies
    bool newerFrames = true;
    QTimer watch;
    AtEachEventPass(watch, [&] {
        for (const auto &[number, slot] : fMain->ShotSlots) {
            if (taken.count(number) || slot.shot.isNull()) continue;
            taken[number] = slot.shot.convertToFormat(QImage::Format_RGB888).copy();
            // The next shot comes from a newer frame.
            const qint64 key = slot.frameKey;
            newerFrames = newerFrames &&
                          WaitUntil([&] { return fMain->CaptureGraph->NewestFrame().cacheKey() != key; }, 2000);
        }
    });
    // Buffered writes follow each other at once; events that take 2 ms keep
    // their stamps apart.
    QTimer slowEvents;
    AtEachEventPass(slowEvents, [] { QThread::msleep(2); });
    Shoot();
    watch.stop();
    slowEvents.stop();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    ASSERT_TRUE(newerFrames) << "the camera delivered no newer frame";
    const QStringList names = Files();
    ASSERT_EQ(names.size(), 4);
    ASSERT_EQ(taken.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const QImage written = Read(names[i]).convertToFormat(QImage::Format_RGB888);
        EXPECT_TRUE(written == taken[i]) << names[i].toStdString() << " does not hold shot " << i << "'s frame";
        if (i > 0) {
            EXPECT_FALSE(taken[i] == taken[i - 1]) << "shots " << i - 1 << " and " << i << " hold one picture";
        }
    }
}

TEST_F(SnapshotRun, BurstsWithAndWithoutBuffering) {
    StartView();
    SetParamText(Row::DateTimeFormat, QStringLiteral("HHNNSSZZZ"));
    SetParamInt(Row::CaptureMode, 0);
    SetParamInt(Row::ShotDelayMs, 15);   // distinct stamps when each shot is written at once
    // Buffered shots are written back to back and the stamp counts
    // milliseconds: the events handled before each write take 2 ms, so no
    // two writes share a stamp.
    int passes = 0;
    QTimer slowEvents;
    AtEachEventPass(slowEvents, [&] {
        ++passes;
        QThread::msleep(2);
    });
    for (int buffered : {0, 1}) {
        const qsizetype before = Files().size();
        passes = 0;
        SetParamInt(Row::ShotCount, 3);
        SetParamInt(Row::BufferShots, buffered);
        Shoot();
        ASSERT_GE(passes, 3) << buffered;   // the writes were apart
        EXPECT_EQ(Files().size(), before + 3) << buffered;
    }
    SetParamInt(Row::ShotCount, 0);   // no shots at all
    const qsizetype before = Files().size();
    Shoot();
    EXPECT_EQ(Files().size(), before);
    EXPECT_TRUE(fMain->ShotSlots.empty());
}

// Shots of one run that are named alike each get a file of their own: the
// first keeps the name, the later ones "-2", "-3", ... before the extension;
// a file of an earlier run is replaced as before. The mode changes after the
// first write, so the second file is the frame at half size.
TEST_F(SnapshotRun, ShotsNamedAlikeInOneRunEachGetAFileOfTheirOwn) {
    SetParamInt(Row::Scale, 50);
    fMain->ApplyParameters();
    StartView();
    SetParamText(Row::DateTimeFormat, QStringLiteral("'same'"));
    SetParamInt(Row::CaptureMode, 0);
    SetParamInt(Row::ShotCount, 3);
    QTimer modeChange;
    AtEachEventPass(modeChange, [&] {
        if (Files().size() == 1) SetParamInt(Row::CaptureMode, 3);
    });
    Shoot();
    modeChange.stop();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    const QStringList named = {QStringLiteral("shot_same-2.bmp"), QStringLiteral("shot_same-3.bmp"),
                               QStringLiteral("shot_same.bmp")};
    ASSERT_EQ(Files(), named);
    EXPECT_EQ(Read(QStringLiteral("shot_same.bmp")).size(), QSize(640, 480));
    EXPECT_EQ(Read(QStringLiteral("shot_same-2.bmp")).size(), QSize(320, 240));

    SetParamInt(Row::CaptureMode, 0);
    SetParamInt(Row::ShotCount, 1);
    SetParamInt(Row::ShotFormat, 1);
    SetParamText(Row::FileMask, dir.filePath(QStringLiteral("shot_*.jpeg")));   // the mask's own extension
    Shoot();
    Shoot();
    SetParamInt(Row::ShotFormat, 0);
    SetParamText(Row::FileMask, dir.filePath(QStringLiteral("shot_*")));
    Shoot();   // a new run: the earlier run's file is replaced
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    EXPECT_EQ(Files(), named + QStringList{QStringLiteral("shot_same.jpeg")});
    EXPECT_EQ(Read(QStringLiteral("shot_same.bmp")).size(), QSize(640, 480));

    // Fifty shots without a wait and buffered shots written back to back
    // each have a file, and a frame, of their own.
    for (const auto &[count, buffered, stamp] : {std::tuple{50, 0, "YYYY_MM_DD-HH_NN_SS-ZZZ"},
                                                 std::tuple{4, 1, "HHNNSS"}}) {
        for (const QString &name : Files()) QFile::remove(dir.filePath(name));
        SetParamText(Row::DateTimeFormat, QString::fromLatin1(stamp));
        SetParamInt(Row::ShotCount, count);
        SetParamInt(Row::BufferShots, buffered);
        Shoot();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        const QStringList names = Files();
        EXPECT_EQ(names.size(), count) << names.join(u' ').toStdString();
        QSet<QByteArray> pictures;
        for (const QString &name : names) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            pictures.insert(file.readAll());
        }
        EXPECT_EQ(pictures.size(), count) << "shots of one frame";
    }
}

// A shot right after Start waits for the camera's first frame; a run that
// has nothing to write for a shot says so once, at its end.
TEST_F(SnapshotRun, ShotsWithoutAPicture) {
    SetParamInt(Row::CaptureMode, 0);
    SetParamInt(Row::ShotCount, 2);
    for (int buffered : {0, 1}) {
        fMain->StopVideo();
        fMain->acStartExecute();
        ASSERT_TRUE(fMain->VideoWindow->Frame().isNull());
        SetParamInt(Row::BufferShots, buffered);
        const QString name = buffered ? QStringLiteral("shot_b.bmp") : QStringLiteral("shot_a.bmp");
        // both shots: one name
        SetParamText(Row::DateTimeFormat, buffered ? QStringLiteral("'b'") : QStringLiteral("'a'"));
        Shoot();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        ASSERT_TRUE(Files().contains(name)) << buffered;
        EXPECT_EQ(Read(name).size(), QSize(640, 480));
    }

    SetParamInt(Row::CaptureMode, 7);
    SetParamInt(Row::ShotCount, 3);
    const qsizetype before = Files().size();
    Shoot();
    EXPECT_EQ(Files().size(), before);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("No picture for 3 of 3 shots"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("there is no capture mode 7."))) << errors[0].toStdString();
    EXPECT_TRUE(fMain->ShotSlots.empty());

    // Each shot's own reason, not one guessed from the mode at the end.
    SetParamInt(Row::Scale, -10);
    fMain->ApplyParameters();
    // A picture of no size is seen by nobody: the window gets no frames, the
    // camera still has them.
    fMain->acStartExecute();
    ASSERT_TRUE(WaitUntil([] { return !fMain->CaptureGraph->NewestFrame().isNull(); }));
    SetParamInt(Row::CaptureMode, 3);
    SetParamInt(Row::ShotCount, 1);
    errors.clear();
    Shoot();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("the frame scaled to -10 % has no size."))) << errors[0].toStdString();
    // Far too large a picture: the reason is its size, not the camera.
    SetParamInt(Row::Scale, 100000);
    fMain->ApplyParameters();
    fMain->acStartExecute();
    ASSERT_TRUE(WaitUntil([] { return !fMain->CaptureGraph->NewestFrame().isNull(); }));
    SetParamInt(Row::CaptureMode, 3);
    errors.clear();
    Shoot();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("the frame scaled to 640000 x 480000 is too large to allocate.")))
        << errors[0].toStdString();
    SetParamInt(Row::Scale, 100);
    fMain->ApplyParameters();
    fMain->acStartExecute();
    SetParamInt(Row::CaptureMode, 0);
    SetParamInt(Row::ShotCount, 2);
    errors.clear();
    Shoot();   // a run that changes the mode half-way
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// A second F6 while a run handles events after its first write: the busy
// pointer shows that the run is on. It ends an interactive run after the
// shot it wrote; an unattended run drops it and goes on.
TEST_F(SnapshotRun, ASecondCommandDuringARunEndsItUnlessUnattended) {
    StartView();
    SetParamText(Row::DateTimeFormat, QStringLiteral("HHNNSSZZZ"));
    SetParamInt(Row::CaptureMode, 0);
    SetParamInt(Row::ShotCount, 3);
    SetParamInt(Row::ShotDelayMs, 15);
    ScopedRunMode runMode(RunMode{});
    for (const bool unattended : {false, true}) {
        runMode.Set({unattended, false});
        for (const QString &name : Files()) QFile::remove(dir.filePath(name));
        int pressesInside = 0;
        qsizetype filesAfterPress = -1;
        QTimer press;
        AtEachEventPass(press, [&] {
            if (pressesInside > 0 || Files().size() != 1) return;
            ++pressesInside;
            EXPECT_TRUE(QGuiApplication::overrideCursor()) << "not inside the run";
            fMain->acScreenshot->trigger();
            filesAfterPress = Files().size();
        });
        Shoot();
        press.stop();
        ASSERT_EQ(pressesInside, 1) << "the second command never came during the run";
        EXPECT_EQ(filesAfterPress, 1);
        EXPECT_EQ(Files().size(), unattended ? 3 : 1) << "unattended " << unattended;
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        Shoot();   // and the flag is clear again afterwards
        EXPECT_EQ(Files().size(), unattended ? 6 : 4) << "unattended " << unattended;
    }
}

// A write that fails ends the run: the files written before it stay and the
// shots after it are neither taken nor written. The third shot's name is a
// folder, which no file can replace; the error names its whole path.
TEST_F(SnapshotRun, AFailedWriteEndsTheRunAndKeepsEarlierFiles) {
    StartView();
    SetParamInt(Row::CaptureMode, 0);
    SetParamInt(Row::ShotCount, 4);
    SetParamText(Row::DateTimeFormat, QStringLiteral("'x'"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("shot_x-3.bmp")));
    Shoot();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Cannot write \"%1\"").arg(dir.filePath(QStringLiteral("shot_x-3.bmp")))))
        << errors[0].toStdString();
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("shot_x-2.bmp"), QStringLiteral("shot_x.bmp")}));
    EXPECT_TRUE(fMain->ShotSlots.empty());
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    // A relative mask: the error names the file's absolute path.
    const QString current = QDir::currentPath();
    QDir::setCurrent(dir.path());
    SetParamText(Row::FileMask, QStringLiteral("missing/shot_*"));
    SetParamInt(Row::ShotCount, 1);
    Shoot();
    QDir::setCurrent(current);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1].startsWith(QStringLiteral("Cannot write \"%1\"").arg(dir.filePath(QStringLiteral("missing/shot_x.bmp")))))
        << errors[1].toStdString();

    for (const QString &name : Files()) QFile::remove(dir.filePath(name));
    SetParamText(Row::DateTimeFormat, QStringLiteral("'A'"));   // quoted: legal
    SetParamText(Row::FileMask, dir.filePath(QStringLiteral("shot_*")));
    Shoot();
    EXPECT_EQ(Files(), QStringList{QStringLiteral("shot_A.bmp")});
    SetParamText(Row::DateTimeFormat, QStringLiteral("A"));   // an illegal format ends the run too
    Shoot();
    EXPECT_EQ(errors.size(), 3);
    EXPECT_EQ(errors[2], QStringLiteral("Illegal character in format string"));
}

// After an interactive run the title says what was saved, in the built-in
// language of row 24, for three seconds; then the usual title is back. The
// usual title stays what the caption slot reads meanwhile. An unattended
// run leaves the title alone.
TEST_F(SnapshotRun, TheTitleSaysWhatARunSaved) {
    StartView();
    SetParamInt(Row::CaptureMode, 0);
    SetParamText(Row::DateTimeFormat, QStringLiteral("'t'"));
    const QString usual = fMain->windowTitle();
    const struct {
        int count;
        const char *language;
        const char *notice;
    } runs[] = {
        {1, "Eng", "Saved shot_t.bmp"},
        {3, "Eng", "Saved 3 shots"},
        {2, "Fre", "2 clich\u00e9s enregistr\u00e9s"},
    };
    QElapsedTimer sinceLastRun;
    for (const auto &run : runs) {
        for (const QString &name : Files()) QFile::remove(dir.filePath(name));
        SetParamInt(Row::ShotCount, run.count);
        SetParamText(Row::Language, QString::fromLatin1(run.language));
        Shoot();
        sinceLastRun.start();
        EXPECT_EQ(fMain->windowTitle(), QString::fromUtf8(run.notice));
        EXPECT_EQ(fMain->UsualTitle(), usual);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    ASSERT_TRUE(WaitUntil([&] { return fMain->windowTitle() == usual; }, 5000));
    EXPECT_GE(sinceLastRun.elapsed(), 2900);

    const ScopedRunMode unattended({true, false});
    Shoot();
    EXPECT_EQ(fMain->windowTitle(), usual);
}

// As the program arms the timer: a timed run, with a display.
TEST_F(SnapshotRun, ScreenshotAndQuit) {
    const ScopedRunMode timedRun({true, false});
    fMain->Timer3.setInterval(1234);
    fMain->Timer3.start();
    fMain->Timer3Timer();   // stopped view: nothing, and the program stays
    EXPECT_FALSE(fMain->Timer3.isActive());
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_TRUE(fMain->isVisible());

    StartView();
    SetParamInt(Row::CaptureMode, 0);
    fMain->ProfileFileName = dir.filePath(QStringLiteral("p.ini"));
    fMain->Timer3Timer();
    EXPECT_EQ(fMain->windowTitle(), QStringLiteral("Make Screenshot and quit 1234"));
    EXPECT_EQ(Files().filter(QStringLiteral(".bmp")).size(), 1);
    EXPECT_FALSE(fMain->VideoRunning());
    EXPECT_FALSE(fMain->isVisible());
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("p.ini"))));   // closing saved the profile
}

// A timed run nobody watches never waits for a person: when its snapshot
// cannot be taken it ends, saying why, unless someone may be at the screen
// and nothing has failed yet.
TEST_F(SnapshotRun, UnattendedTimerWithoutALiveView) {
    struct Case {
        RunMode mode;
        bool earlierError;
        bool ends;
    };
    const Case cases[] = {
        {{false, false}, true, false},   // interactive: the program stays, as always
        {{true, false}, false, false},   // a display and nothing failed: it stays
        {{true, false}, true, true},     // the run failed already
        {{true, true}, false, true},     // nobody can reach the window
    };
    ScopedRunMode runMode(RunMode{});
    for (const Case &c : cases) {
        runMode.Set(c.mode);
        LensoraApplication::ResetReportedErrorCount();
        errors.clear();
        if (c.earlierError) LensoraApplication::ReportError(QStringLiteral("earlier"));
        fMain->show();
        fMain->Timer3Timer();
        const std::string what = "unattended " + std::to_string(c.mode.unattended) + ", headless " +
                                 std::to_string(c.mode.headless) + ", earlier error " + std::to_string(c.earlierError);
        EXPECT_EQ(fMain->isVisible(), !c.ends) << what;
        EXPECT_EQ(errors.contains(QStringLiteral("No snapshot was taken: the live view is not running.")), c.ends)
            << what;
        EXPECT_TRUE(Files().isEmpty()) << what;
    }
}

// A camera that failed to start leaves the view "running" without a picture.
TEST_F(SnapshotRun, UnattendedTimerAfterAFailedStartEnds) {
    const ScopedRunMode unattended({true, false});
    SetParamText(Row::Device, QStringLiteral("No Such Camera"));
    fMain->VideoSourceDevice = 99;   // not in the list: the start raises
    RunGuarded([] { fMain->acStartExecute(); });
    ASSERT_TRUE(fMain->VideoRunning());
    ASSERT_FALSE(fMain->acScreenshot->isEnabled());
    fMain->Timer3Timer();
    EXPECT_FALSE(fMain->VideoRunning());
    EXPECT_FALSE(fMain->isVisible());
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.last(), QStringLiteral("No snapshot was taken: the live view is not running."));
}

TEST_F(SnapshotRun, NoScreenToReadWithoutADisplay) {
    StartView();
    SetParamInt(Row::CaptureMode, 2);
    const ScopedRunMode headless({true, true});
    Shoot();
    EXPECT_EQ(errors, QStringList{QStringLiteral("The screen cannot be read: the program runs without a display.")});
    EXPECT_TRUE(Files().isEmpty());
}

}  // namespace
