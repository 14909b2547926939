// Fault drills of snapshot runs: shots into a folder that does not exist, one
// the program may not write to, and a disk that fills up in the middle of a
// burst. Each must end the run with one error that names the file and the
// reason, keep the files written before, leave no partial or temporary file
// behind, and leave the program able to take the next run.

#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "capture/CaptureTestSupport.h"
#include "drills/DrillSupport.h"
#include "settings/SettingsMain.h"
#include "snapshots/ShotNames.h"
#include "support/WindowsFixture.h"
#include "video/VideoWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <map>
#include <unistd.h>

namespace {

class SnapshotFaultDrill : public RecordingWindowsFixture {
protected:
    QTemporaryDir dir;

    void SetUp() override {
        RecordingWindowsFixture::SetUp();
        SetParamText(Row::Device, QStringLiteral("Virtual Camera 1"));
        SetParamText(Row::Format,
                     QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits"));
        SetParamInt(Row::ShotFormat, kShotBmp);
        SetParamInt(Row::CaptureMode, 0);    // the camera frame
        SetParamText(Row::DateTimeFormat, QStringLiteral("HHNNSSZZZ"));
        SetParamInt(Row::ShotDelayMs, 15);   // shots of a burst get distinct stamps
        fMain->acRefreshExecute();
        fMain->ApplyParameters();
        fMain->show();
        fMain->acStartExecute();
        ASSERT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); })) << "no frame from the virtual camera";
    }

    // One run of `count` shots into `folder`.
    static void Shoot(const QString &folder, int count, bool buffered = false) {
        SetParamText(Row::FileMask, folder + QStringLiteral("/shot_*"));
        SetParamInt(Row::ShotCount, count);
        SetParamInt(Row::BufferShots, buffered ? 1 : 0);
        RunGuarded([] { fMain->acScreenshot->trigger(); });
    }

    // Every file of the folder (hidden ones too: a temporary file must not
    // hide) with its bytes.
    static std::map<QString, QByteArray> Contents(const QString &folder) {
        std::map<QString, QByteArray> contents;
        const QDir d(folder);
        for (const QString &name : d.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            QFile file(d.filePath(name));
            contents[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
        }
        return contents;
    }

    // The program still answers: the run flag is clear and the next run into
    // a writable folder writes its shot.
    void ExpectTheNextRunWorks() {
        EXPECT_TRUE(fMain->ShotSlots.empty());
        EXPECT_FALSE(QGuiApplication::overrideCursor());
        const QString folder = dir.filePath(QStringLiteral("after"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const qsizetype errorsBefore = errors.size();
        const std::size_t filesBefore = Contents(folder).size();
        Shoot(folder, 1);
        EXPECT_EQ(errors.size(), errorsBefore) << errors.join(u'|').toStdString();
        EXPECT_EQ(Contents(folder).size(), filesBefore + 1);
    }

    // Every file is a shot of the run's format that decodes whole.
    static void ExpectCompleteShots(const std::map<QString, QByteArray> &files, const char *extension) {
        for (const auto &[name, bytes] : files) {
            EXPECT_TRUE(name.startsWith(QStringLiteral("shot_")) && name.endsWith(QLatin1String(extension)))
                << "not a shot: " << name.toStdString();
            EXPECT_EQ(QImage::fromData(bytes).size(), QSize(640, 480)) << name.toStdString();
        }
    }
};

TEST_F(SnapshotFaultDrill, AFolderThatDoesNotExist) {
    Shoot(dir.path(), 1);
    const auto before = Contents(dir.path());
    ASSERT_EQ(before.size(), 1u);

    const QString missing = dir.filePath(QStringLiteral("missing"));
    Shoot(missing, 3);
    ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Cannot write \"") + missing + QStringLiteral("/shot_")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("No such file or directory"))) << errors[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(Contents(dir.path()), before);
    ExpectTheNextRunWorks();
}

// Root writes anywhere: as root the run goes through with the file system
// rights of "nobody" (see FileSystemUser).
TEST_F(SnapshotFaultDrill, AFolderWithoutWritePermission) {
    const QString folder = dir.filePath(QStringLiteral("readonly"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Shoot(folder, 1);
    const auto before = Contents(folder);
    ASSERT_EQ(before.size(), 1u);

    // "nobody" may enter the folders but write in none of them.
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readOnly | QFileDevice::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(folder, readOnly));
    {
        const FileSystemUser nobody(kNobody, kNogroup);
        Shoot(folder, 3);
    }
    QFile::setPermissions(folder, readOnly | QFileDevice::WriteOwner);

    ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Cannot write \"") + folder + QStringLiteral("/shot_")))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("Permission denied"))) << errors[0].toStdString();
    EXPECT_EQ(Contents(folder), before);
    ExpectTheNextRunWorks();
}

TEST_F(SnapshotFaultDrill, ADiskThatFillsUpMidBurst) {
    if (geteuid() != 0) GTEST_SKIP() << "the full-disk drill mounts a small tmpfs, which needs root; not run";
    struct Case {
        bool buffered;
        int format;
        const char *extension;
    };
    // A buffered burst writes its shots back to back: PNG takes long enough
    // to encode that their stamps stay apart.
    const Case cases[] = {{false, kShotBmp, ".bmp"}, {true, kShotPng, ".png"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buffered ? "buffered burst" : "burst");
        const QString folder = dir.filePath(QString::fromLatin1(c.extension).mid(1));
        ASSERT_TRUE(QDir().mkpath(folder));
        SmallDisk disk(folder, 64 << 20);
        if (!disk.Mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.Error().toStdString() << "); not run";
        errors.clear();
        SetParamInt(Row::ShotFormat, c.format);

        Shoot(folder, 1);
        const auto before = Contents(folder);
        ASSERT_EQ(before.size(), 1u);
        // Room for two and a half more shots: the third of a burst of four
        // finds the disk full halfway. A tmpfs gives files and its own size
        // in whole pages, and a shot of this picture may take less than one.
        constexpr qint64 kPage = 4096;
        const qint64 shotBytes = (before.begin()->second.size() + kPage - 1) / kPage * kPage;
        ASSERT_TRUE(disk.Resize(disk.UsedBytes() + shotBytes * 5 / 2 / kPage * kPage)) << disk.Error().toStdString();
        Shoot(folder, 4, c.buffered);

        const auto after = Contents(folder);
        QStringList listing;
        for (const auto &[name, bytes] : after) listing << name + u' ' + QString::number(bytes.size());
        ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString() << " files: " << listing.join(u',').toStdString();
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Cannot write \"") + folder + QStringLiteral("/shot_")))
            << errors[0].toStdString();
        EXPECT_TRUE(errors[0].endsWith(QStringLiteral("No space left on device"))) << errors[0].toStdString();
        // The earlier shot is as it was; what the burst wrote before the disk
        // filled up is whole, and nothing else is there.
        const auto &[earlierName, earlierBytes] = *before.begin();
        ASSERT_TRUE(after.count(earlierName));
        EXPECT_EQ(after.at(earlierName), earlierBytes);
        EXPECT_GE(after.size(), 2u);
        EXPECT_LE(after.size(), 3u) << listing.join(u',').toStdString();
        ExpectCompleteShots(after, c.extension);
        ExpectTheNextRunWorks();
    }
}

}  // namespace
