// Fault drill of profile saves: a process that saves a profile over and over,
// alternating two contents, is killed at a random moment, a few dozen times.
// After every kill the profile loads and holds one of the two contents whole.
//
// The saving process is this test program itself, started again with only
// ProfileSaveChild selected and the profile's path in LENSORA_DRILL_PROFILE.

#include "app/AppWindows.h"
#include "app/Profiles.h"
#include "settings/SettingsMain.h"
#include "support/WindowsFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const char kProfileVariable[] = "LENSORA_DRILL_PROFILE";
const char kSavingMark[] = "drill: saving";
// Set to replay a failed drill with the seed it printed.
const char kSeedVariable[] = "LENSORA_DRILL_SEED";

// The two contents: each differs from the defaults in rows spread over the
// file, so a profile cut short (which loads the defaults for what is missing)
// is neither.
QStringList OldValues() {
    QStringList values = FormSettings->DefaultSettings;
    values[4] = QStringLiteral("30");
    values[20] = QStringLiteral("2");
    return values;
}
QStringList NewValues() {
    QStringList values = FormSettings->DefaultSettings;
    values[3] = QStringLiteral("50");
    values[18] = QStringLiteral("HHNNSS");
    values[19] = QStringLiteral("drill_*");
    values[20] = QStringLiteral("3");
    values[21] = QStringLiteral("250");
    return values;
}

enum { kNeither, kOld, kNew };
int Outcome(const QStringList &values) {
    if (values == OldValues()) return kOld;
    if (values == NewValues()) return kNew;
    return kNeither;
}

// The name QSaveFile gives its file just before renaming it over the target.
const QRegularExpression kNamedBeforeRename(QStringLiteral("^drill\\.ini\\.[A-Za-z0-9]{6}$"));

// The child: saves until it is killed (or, should the drill itself die,
// until its parent is gone or half a minute has passed). A helper, not a
// test: it exists only in the process that the drill starts, so test lists
// never show it.
class ProfileSaveChild : public testing::Test {
    void TestBody() override {
        const QString path = qEnvironmentVariable(kProfileVariable);
        const pid_t parent = getppid();
        CreateWindows();
        const QDeadlineTimer deadline(30000);
        for (int round = 0; !deadline.hasExpired() && getppid() == parent; ++round) {
            FormSettings->FillValueColumn(round % 2 == 0 ? NewValues() : OldValues());
            SaveProfile(path);
            if (round == 0) {
                std::printf("%s\n", kSavingMark);
                std::fflush(stdout);
            }
        }
        DestroyWindows();
    }
};
const bool kSaveChildRegistered = [] {
    const char *path = std::getenv(kProfileVariable);
    if (!path || !*path) return false;
    testing::RegisterTest("ProfileSaveChild", "SavesUntilKilled", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> ProfileSaveChild * { return new ProfileSaveChild; });
    return true;
}();

class ProfileKillDrill : public WindowsFixture {
protected:
    QTemporaryDir dir;
};

TEST_F(ProfileKillDrill, AProfileSaveKilledAtRandomLeavesTheOldOrTheNewContent) {
    const QString path = dir.filePath(QStringLiteral("drill.ini"));
    FormSettings->FillValueColumn(OldValues());
    SaveProfile(path);

    bool seedGiven = false;
    quint32 seed = qEnvironmentVariable(kSeedVariable).toUInt(&seedGiven);
    if (!seedGiven) seed = QRandomGenerator::global()->generate();
    std::printf("profile kill drill: random seed %u (%s=%u replays it)\n", seed, kSeedVariable, seed);
    std::fflush(stdout);
    QRandomGenerator random(seed);
    SCOPED_TRACE("random seed " + std::to_string(seed));
    const int runs = 30;
    int sawOld = 0;
    int sawNew = 0;
    int namedLeftovers = 0;
    // A killed child leaves its temporary folders behind: here, not in the
    // system's.
    const QString childTemporary = dir.filePath(QStringLiteral("child-tmp"));
    ASSERT_TRUE(QDir().mkpath(childTemporary));
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kProfileVariable), path);
        environment.insert(QStringLiteral("TMPDIR"), childTemporary);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ProfileSaveChild.SavesUntilKilled")});
        ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
        // Wait until the first save is done, then let it save on for a random
        // while (a save takes a few milliseconds) and kill it.
        bool saving = false;
        while (!saving) {
            if (!child.canReadLine()) {
                ASSERT_TRUE(child.waitForReadyRead(60000)) << "the child never started saving";
                continue;
            }
            saving = child.readLine().trimmed() == kSavingMark;
        }
        QThread::usleep(random.bounded(60000u));
        child.kill();
        ASSERT_TRUE(child.waitForFinished());

        ASSERT_NO_THROW(LoadProfile(path, true));
        const int outcome = Outcome(FormSettings->ValueColumn());
        EXPECT_NE(outcome, kNeither) << FormSettings->ValueColumn().join(u'|').toStdString();
        sawOld += outcome == kOld;
        sawNew += outcome == kNew;

        // Besides the profile. QSaveFile writes an unnamed file (O_TMPFILE)
        // that a kill takes with it, but it must give the file a name of its
        // own before the rename over the profile: a kill between the two
        // leaves that name, always with a whole profile in it. Anything else
        // would be a write cut short.
        QStringList others = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        others.removeOne(QStringLiteral("drill.ini"));
        for (const QString &name : others) {
            EXPECT_TRUE(kNamedBeforeRename.match(name).hasMatch()) << name.toStdString();
            ASSERT_NO_THROW(LoadProfile(dir.filePath(name), true));
            EXPECT_NE(Outcome(FormSettings->ValueColumn()), kNeither) << name.toStdString() << " is not whole";
            QFile::remove(dir.filePath(name));
            ++namedLeftovers;
        }
    }
    RecordProperty("old", sawOld);
    RecordProperty("new", sawNew);
    RecordProperty("leftovers", namedLeftovers);
    std::printf("profile kill drill: %d old, %d new, %d whole temporary files left\n", sawOld, sawNew,
                namedLeftovers);
    EXPECT_EQ(sawOld + sawNew, runs);
}

}  // namespace
