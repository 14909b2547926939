#include "app/AppPaths.h"
#include "app/AppWindows.h"
#include "app/ProcessCommandLine.h"
#include "app/uMain.h"
#include "snapshots/ShotNames.h"
#include "support/WindowsFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

// Stands outside the unnamed namespace because gtest finds it by argument-dependent lookup, which
// for QString searches the global namespace. Without it a failure would not show the text in
// readable form.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The executable's folder is never looked at on disk: the writability check
// is injected. The per-user folders lie in a temporary folder and do not
// exist yet, so a row also shows which of them the lookup makes.
class OwnFiles : public testing::Test {
protected:
    QTemporaryDir temporary;
    // Built from the member above it; members are initialised in declaration order, so the
    // temporary folder has to stay declared first.
    QString config = temporary.filePath(QStringLiteral("config/Lensora"));
    QString pictures = temporary.filePath(QStringLiteral("Pictures"));
    // Records each folder the injected check is asked about, in order.
    QStringList askedFolders;

    // Gives the same answer for any folder and notes the question. The callback holds a pointer to
    // the fixture, so a context must not outlive its test.
    OwnFileContext Context(const QString &executable, bool writable) {
        return {executable,
                [this, writable](const QString &folder) {
                    askedFolders << folder;
                    return writable;
                },
                config, pictures};
    }
    // "<config>" and "<pictures>" in a row stand for the temporary folders.
    QString Expand(const char *text) const {
        // The temporary paths differ from run to run and are unknown when the tables are built, so
        // they are filled in here. Text without a placeholder passes through unchanged.
        return QString::fromUtf8(text)
            .replace(QStringLiteral("<config>"), config)
            .replace(QStringLiteral("<pictures>"), pictures);
    }
};

struct FileRow {
    const char *executable;
    bool writable;
    OwnFile file;
    const char *expected;
    // Whether the lookup itself must have made the configuration folder by the time it returns.
    bool makesConfigFolder;
};

// The names are indexed by the enum's value, so they must follow the order of OwnFile, and a new
// enumerator needs a name here.
void PrintTo(const FileRow &row, std::ostream *out) {
    static const char *const names[] = {"DefaultProfile", "ProfileFolder", "LanguageDump", "ShotNameBase"};
    *out << names[static_cast<int>(row.file)] << (row.writable ? " writable " : " read-only ") << row.executable;
}

// Takes the parameter through the interface class because OwnFiles is already a gtest fixture.
// Plain and table tests can then share its helpers.
class OwnFileTable : public OwnFiles, public testing::WithParamInterface<FileRow> {};

TEST_P(OwnFileTable, DecidesThePlace) {
    const FileRow &row = GetParam();
    EXPECT_EQ(OwnFilePath(row.file, Context(row.executable, row.writable)), Expand(row.expected));
    // The section call drops the part after the last slash: "/usr/bin/Lensora" gives "/usr/bin".
    // Comparing the whole list also shows that the check was asked exactly once.
    EXPECT_EQ(askedFolders, QStringList{QString::fromUtf8(row.executable).section(u'/', 0, -2)});
    EXPECT_EQ(QFileInfo(config).isDir(), row.makesConfigFolder);
    // An installed copy's first shot finds the pictures folder made.
    EXPECT_EQ(QFileInfo(pictures).isDir(), !row.writable && row.file == OwnFile::ShotNameBase);
}

// The last row has a dot in both the folder and the file name: only the file's ".bin" gives way to
// ".ini", and "tools.d" stays whole.
INSTANTIATE_TEST_SUITE_P(WritableProgramFolder, OwnFileTable, testing::Values(
    FileRow{"/opt/tools/Lensora", true, OwnFile::DefaultProfile, "/opt/tools/Lensora.ini", false},
    FileRow{"/opt/tools/Lensora", true, OwnFile::ProfileFolder, "/opt/tools", false},
    FileRow{"/opt/tools/Lensora", true, OwnFile::LanguageDump, "/opt/tools/CurrentLanguage.lng", false},
    FileRow{"/opt/tools/Lensora", true, OwnFile::ShotNameBase, "/opt/tools/Lensora", false},
    FileRow{"/opt/tools.d/Lensora.bin", true, OwnFile::DefaultProfile, "/opt/tools.d/Lensora.ini", false}));

// The shot name base is the one row that leaves the configuration folder unmade, as it leads to
// the pictures folder.
INSTANTIATE_TEST_SUITE_P(ReadOnlyProgramFolder, OwnFileTable, testing::Values(
    FileRow{"/usr/bin/Lensora", false, OwnFile::DefaultProfile, "<config>/Lensora.ini", true},
    FileRow{"/usr/bin/Lensora", false, OwnFile::ProfileFolder, "<config>", true},
    FileRow{"/usr/bin/Lensora", false, OwnFile::LanguageDump, "<config>/CurrentLanguage.lng", true},
    FileRow{"/usr/bin/Lensora", false, OwnFile::ShotNameBase, "<pictures>/Lensora", false},
    FileRow{"/opt/tools.d/Lensora.bin", false, OwnFile::DefaultProfile, "<config>/Lensora.ini", true}));

// The value is appended to the folder and a slash without tidying the path, which is why a name
// with a leading slash yields a double slash.
TEST_F(OwnFiles, ProfileOptionNamesAreJoinedToTheProfileFolder) {
    const struct {
        bool writable;
        const char *value;
        const char *expected;
    } rows[] = {
        {true, "lab.ini", "/opt/tools/lab.ini"},
        {true, "/etc/lab.ini", "/opt/tools//etc/lab.ini"},   // absolute names stay inside the folder too
        {false, "lab.ini", "<config>/lab.ini"},
        {false, "sub/lab.ini", "<config>/sub/lab.ini"},
        {false, "/etc/lab.ini", "<config>//etc/lab.ini"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(ProfileOptionFileName(QString::fromUtf8(row.value), Context(QStringLiteral("/opt/tools/Lensora"), row.writable)),
                  Expand(row.expected))
            << row.value << (row.writable ? " writable" : " read-only");
    }
}

// The base goes through the shot namer as the executable's path did: only a
// mask without "*" uses it. An installed copy then takes a relative name from
// the pictures folder, whatever the current folder; a portable copy keeps it
// relative to the current folder.
TEST_F(OwnFiles, AnInstalledCopysShotsGoToThePicturesFolder) {
    const QString stamp = QStringLiteral("2014_05_06-12_30_45-123");
    const struct {
        bool writable;
        int format;
        const char *mask;
        const char *expected;
    } rows[] = {
        {true, 0, "shot", "/opt/tools/Lensora_2014_05_06-12_30_45-123.bmp"},
        {true, 1, "cam_*", "cam_2014_05_06-12_30_45-123.jpg"},
        {true, 1, "sub/cam_*", "sub/cam_2014_05_06-12_30_45-123.jpg"},
        {true, 0, "/srv/cam/*", "/srv/cam/2014_05_06-12_30_45-123.bmp"},
        {false, 0, "shot", "<pictures>/Lensora_2014_05_06-12_30_45-123.bmp"},
        {false, 2, "shot.png", "<pictures>/Lensora_2014_05_06-12_30_45-123.png"},
        {false, 1, "cam_*", "<pictures>/cam_2014_05_06-12_30_45-123.jpg"},
        {false, 0, "Lensora_*", "<pictures>/Lensora_2014_05_06-12_30_45-123.bmp"},
        {false, 1, "sub/cam_*", "<pictures>/sub/cam_2014_05_06-12_30_45-123.jpg"},
        {false, 0, "/srv/cam/*", "/srv/cam/2014_05_06-12_30_45-123.bmp"},   // an absolute mask is kept
    };
    for (const auto &row : rows) {
        const OwnFileContext context = Context(QStringLiteral("/opt/tools/Lensora"), row.writable);
        const QString name = BuildShotFileName(row.format, stamp, QString::fromUtf8(row.mask),
                                               OwnFilePath(OwnFile::ShotNameBase, context));
        EXPECT_EQ(ShotFilePath(name, context), Expand(row.expected))
            << row.mask << (row.writable ? " writable" : " read-only");
        // The first shot of an installed copy finds its folder made.
        EXPECT_EQ(QFileInfo(pictures).isDir(), !row.writable) << row.mask;
    }
}

// The rule looks at where the path starts, so a "usr" deeper down does not matter. The first two
// rows therefore need a temporary folder that is itself outside /usr.
TEST(ProgramFolderIsWritable, InstalledFoldersNeverCount) {
    QTemporaryDir temporary;
    ASSERT_TRUE(QDir(temporary.path()).mkpath(QStringLiteral("usr/bin")));
    const struct {
        QString folder;
        bool expected;
    } rows[] = {
        {temporary.path(), true},
        {temporary.filePath(QStringLiteral("usr/bin")), true},   // "usr" elsewhere is an ordinary name
        {temporary.filePath(QStringLiteral("missing")), false},
        {QStringLiteral("/usr/bin"), false},                     // even for the superuser
        {QStringLiteral("/usr/local/bin"), false},
        {QStringLiteral("/usr"), false},
        {QStringLiteral("/usr/bin/../games"), false},
    };
    for (const auto &row : rows) EXPECT_EQ(ProgramFolderIsWritable(row.folder), row.expected) << row.folder.toStdString();
}

// Asked as its owner: the superuser may write into any folder, so a run as
// root asks as nobody, in a child (as the shot replacement test does).
TEST(ProgramFolderIsWritable, AFolderWithoutWritePermissionDoesNotCount) {
    QTemporaryDir temporary;
    const QString writable = temporary.filePath(QStringLiteral("writable"));
    const QString readOnly = temporary.filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkpath(writable));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    const auto asked = [&] { return ProgramFolderIsWritable(writable) && !ProgramFolderIsWritable(readOnly); };
    if (geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        constexpr gid_t kNogroup = 65534;
        for (const QString &folder : {temporary.path(), writable, readOnly})
            ASSERT_EQ(chown(QFile::encodeName(folder).constData(), kNobody, kNogroup), 0) << folder.toStdString();
        EXPECT_EXIT(
            {
                if (setgid(kNogroup) != 0 || setuid(kNobody) != 0) _exit(2);
                _exit(asked() ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    } else {
        EXPECT_TRUE(asked());
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Start-up takes the default profile and "-profile=" names from the per-user
// folder of the running application when the executable lies under /usr.
class InstalledStartup : public WindowsFixture {
protected:
    QTemporaryDir configHome;
    // Read while the fixture is constructed, before SetUp replaces the variable.
    QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    QString folder = configHome.filePath(QCoreApplication::applicationName());

    void SetUp() override {
        // Set before the base fixture starts, so whatever that sets up already sees the temporary
        // location. TearDown goes in the reverse order.
        qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
        WindowsFixture::SetUp();
    }
    void TearDown() override {
        WindowsFixture::TearDown();
        // A null array means the variable was not set at all, which differs from set but empty, so
        // it is removed again.
        if (savedConfigHome.isNull()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", savedConfigHome);
    }
    // An empty argument stands for a start without options. The outcome is read from the main
    // window, where the command line handling leaves it.
    QString Run(const QString &argument) {
        ProcessCommandLine({QStringLiteral("/usr/bin/Lensora"), argument}, QStringLiteral("/usr/bin/Lensora"));
        return fMain->ProfileFileName;
    }
};

TEST_F(InstalledStartup, UsesTheConfigurationFolder) {
    EXPECT_EQ(Run(QString()), folder + QStringLiteral("/Lensora.ini"));
    EXPECT_TRUE(QFileInfo(folder).isDir());   // ready for the save on exit

    // The file has to exist before the option names it.
    QFile lab(folder + QStringLiteral("/lab.ini"));
    ASSERT_TRUE(lab.open(QIODevice::WriteOnly));
    lab.close();
    EXPECT_EQ(Run(QStringLiteral("-profile=lab.ini")), folder + QStringLiteral("/lab.ini"));
    // The full path is joined to the folder again, which names a file that does not exist, so the
    // default profile is used.
    EXPECT_EQ(Run(QStringLiteral("-profile=") + lab.fileName()), folder + QStringLiteral("/Lensora.ini"));
}

}  // namespace
