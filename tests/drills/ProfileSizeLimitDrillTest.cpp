// Fault drill: a profile save that fails part-way, without root. A child
// process whose files may not grow beyond a small limit (RLIMIT_FSIZE, with
// SIGXFSZ ignored, so a write past it fails with EFBIG) saves a profile far
// larger than that limit over an existing one. The save fails with the file's
// name and the reason, the old profile stays whole, and no temporary file is
// left in its folder.

#include "app/AppWindows.h"
#include "app/Profiles.h"
#include "base/LensoraError.h"
#include "settings/SettingsMain.h"
#include "support/WindowsFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr rlim_t kFileSizeLimit = 16 * 1024;

// What the child reports through its exit code.
enum ChildOutcome { kSaveFailed = 10, kSaveSucceeded, kNoLimit, kOtherError };

class ProfileSizeLimitDrill : public WindowsFixture {
protected:
    QTemporaryDir dir;

    static QByteArray Read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Saves `values` as `profile` in a child process under the size limit;
    // returns its outcome, and the error text in `error`.
    static int SaveInLimitedChild(const QString &profile, const QStringList &values, QString &error) {
        int channel[2];
        if (pipe(channel) != 0) return -1;
        const pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            int outcome = kOtherError;
            QByteArray text;
            const rlimit limit{kFileSizeLimit, kFileSizeLimit};
            if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                outcome = kNoLimit;
            } else {
                try {
                    FormSettings->FillValueColumn(values);
                    SaveProfile(profile);
                    outcome = kSaveSucceeded;
                } catch (const LensoraError &e) {
                    outcome = kSaveFailed;
                    text = e.text().toUtf8();
                } catch (...) {
                }
            }
            if (write(channel[1], text.constData(), static_cast<size_t>(text.size())) < 0) outcome = kOtherError;
            _exit(outcome);   // no destructors or exit handlers of the parent's objects
        }
        close(channel[1]);
        if (child < 0) {
            close(channel[0]);
            return -1;
        }
        QByteArray text;
        char buffer[512];
        for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        close(channel[0]);
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        error = QString::fromUtf8(text);
        return WEXITSTATUS(status);
    }
};

TEST_F(ProfileSizeLimitDrill, ASaveCutShortKeepsTheOldProfileAndLeavesNoTemporaryFile) {
    const QString profile = dir.filePath(QStringLiteral("limited.ini"));
    FormSettings->FillValueColumn(FormSettings->DefaultSettings);
    SaveProfile(profile);
    const QByteArray before = Read(profile);
    ASSERT_FALSE(before.isEmpty());
    ASSERT_LT(before.size(), static_cast<qsizetype>(kFileSizeLimit));

    // Far beyond the limit, so the write fails after some of it went out.
    QStringList large = FormSettings->DefaultSettings;
    large[19] = QString(static_cast<qsizetype>(kFileSizeLimit) * 8, u'x');
    QString error;
    const int outcome = SaveInLimitedChild(profile, large, error);
    if (outcome == kNoLimit) GTEST_SKIP() << "cannot limit the size of files here; not run";
    ASSERT_EQ(outcome, kSaveFailed) << "the save did not fail as expected: " << error.toStdString();
    EXPECT_EQ(error.toStdString(), QStringLiteral("Cannot write \"%1\": File too large").arg(profile).toStdString());

    const QByteArray after = Read(profile);
    EXPECT_TRUE(after == before) << "the old profile changed: " << after.size() << " bytes, not " << before.size();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("limited.ini")});
}

}  // namespace
