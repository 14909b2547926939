// Fault drill: a profile saved to a disk with no room left. The save fails with
// the file's name and the reason, the profile on the disk stays as it was, and
// once there is room again the next save goes through. (Qt 6.4's QSaveFile
// used to replace such a small file with an empty one and report success.)

#include "app/AppWindows.h"
#include "base/LensoraError.h"
#include "app/Profiles.h"
#include "drills/DrillSupport.h"
#include "settings/SettingsMain.h"
#include "support/WindowsFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class ProfileFullDiskDrill : public WindowsFixture {
protected:
    QTemporaryDir dir;

    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    static QByteArray Read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Writes into `path` until the disk refuses more.
    static void FillUp(const QString &path) {
        QFile filler(path);
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray chunk(64 * 1024, 'x');
        while (filler.write(chunk) > 0) {
        }
    }
};

TEST_F(ProfileFullDiskDrill, ASaveToAFullDiskFailsAndKeepsTheProfile) {
    if (geteuid() != 0) GTEST_SKIP() << "the full-disk drill mounts a small tmpfs, which needs root; not run";
    const SmallDisk disk(dir.path(), 1 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.Error().toStdString() << "); not run";
    const QString profile = Path("full.ini");
    FormSettings->FillValueColumn(FormSettings->DefaultSettings);
    SaveProfile(profile);
    const QByteArray before = Read(profile);
    ASSERT_FALSE(before.isEmpty());
    FillUp(Path("filler"));

    QStringList changed = FormSettings->DefaultSettings;
    changed[3] = QStringLiteral("50");
    FormSettings->FillValueColumn(changed);
    try {
        SaveProfile(profile);
        ADD_FAILURE() << "a save to a full disk reported no error";
    } catch (const LensoraError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("Cannot write \"%1\": No space left on device").arg(profile));
    }
    EXPECT_EQ(Read(profile), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("filler"), QStringLiteral("full.ini")}));

    ASSERT_TRUE(QFile::remove(Path("filler")));
    ASSERT_NO_THROW(SaveProfile(profile));
    LoadProfile(profile, true);
    EXPECT_EQ(FormSettings->ValueColumn(), changed);
}

}  // namespace
