// The switches of the automatic update checks (the system's file, the
// profile's UpdateCheck key) and the about window's note on what is sent.

#include "AboutFixture.h"
#include "about/fAbout.h"
#include "app/AppWindows.h"
#include "app/ParamAccess.h"
#include "app/Profiles.h"
#include "app/uMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks who may stop the automatic update check: a switch file of the system or the profile's
// UpdateCheck key, while the menu command asks regardless. Each test works in a temporary folder
// that holds both the switch file and the profile. Requests counted at the local server show
// whether a check ran, and the memo shows what the user is told.
class UpdateCheckSwitches : public AboutFixture {
protected:
    QTemporaryDir folder;
    // Built from folder, so it has to be declared after it: members are initialised in the order
    // of declaration.
    QString switchFile = folder.filePath(QStringLiteral("etc/lensora/no-update-check"));
    QString profile = folder.filePath(QStringLiteral("p.ini"));

    void SetUp() override {
        AboutFixture::SetUp();
        // Redirected into the temporary folder, so that a switch file on the machine running the
        // tests has no say.
        SetSystemUpdateCheckSwitchFileForTests(switchFile);
        server.AnswerWith(LocalHttpServer::Ok("latest"));
    }
    void TearDown() override {
        LoadProfile(folder.filePath(QStringLiteral("missing.ini")), false);   // the switch back on
        SetSystemUpdateCheckSwitchFileForTests(QString());
        AboutFixture::TearDown();
    }
    // Replaces the whole profile with one section holding the given lines, then loads it. Truncate
    // keeps keys of an earlier row from surviving. A failed ASSERT leaves only this helper, not
    // the calling test.
    void LoadProfileWith(const char *sectionLines) {
        QFile file(profile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[TApplication.FormSettings]\r\n") + sectionLines);
        file.close();
        LoadProfile(profile, false);
    }
    static QString MemoText() { return fmAbout->Memo1->toPlainText(); }
};

TEST_F(UpdateCheckSwitches, TheAutomaticChecksFollowTheSwitchesAndTheCommandAlwaysAsks) {
    // Checks stay on unless something switches them off: a missing key, 1 and the non-number "yes"
    // all leave them running. The system's file wins over the profile, as the last row shows with
    // UpdateCheck=1.
    const struct {
        const char *name;
        bool systemSwitch;
        const char *sectionLines;
        bool automatic;
    } rows[] = {
        {"no switch", false, "", true},
        {"UpdateCheck=0", false, "UpdateCheck=0\r\n", false},
        {"UpdateCheck=$0", false, "updatecheck=$0\r\n", false},   // integer syntax, key without case
        {"UpdateCheck=1", false, "UpdateCheck=1\r\n", true},
        {"UpdateCheck=yes", false, "UpdateCheck=yes\r\n", true},
        {"system switch", true, "", false},
        {"system switch, UpdateCheck=1", true, "UpdateCheck=1\r\n", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.systemSwitch) {
            // Opening a file for writing does not create its folders.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(switchFile).absolutePath()));
            // An empty file is enough, since its presence is the switch. The temporary object
            // closes it at once.
            QFile(switchFile).open(QIODevice::WriteOnly);
        } else {
            QFile::remove(switchFile);
        }
        LoadProfileWith(row.sectionLines);
        // The server's record grows over all rows, so each row counts from here.
        const qsizetype before = server.Requests().size();

        FillAboutWindow();       // as at start-up
        fMain->acAboutExecute(); // shown: filled again
        fMain->acAboutExecute();
        // One filling by hand and one by showing make two requests; the second call of the command
        // only hides the window.
        EXPECT_EQ(server.Requests().size() - before, row.automatic ? 2 : 0);
        const QString status = row.automatic ? QStringLiteral("Your current version is the latest")
                                             : QStringLiteral("The automatic update checks are switched off; \"%1\" asks now.")
                                                   .arg(fMain->miCheckUpdate->text());
        EXPECT_TRUE(MemoText().endsWith(QStringLiteral("\nUPDATES:\n") + status)) << MemoText().toStdString();

        dialogs.clear();
        fMain->miCheckUpdateClick();
        // The command adds exactly one request in either case: 2 + 1 = 3, or 0 + 1 = 1 with the
        // checks switched off.
        EXPECT_EQ(server.Requests().size() - before, row.automatic ? 3 : 1);
        EXPECT_EQ(dialogs.size(), 1);
    }
}

TEST_F(UpdateCheckSwitches, TheProfilesKeyOutlivesASave) {
    LoadProfileWith("ParameterCount=26\r\nUpdateCheck=0\r\n");
    SaveProfile(profile);
    LoadProfile(profile, false);
    EXPECT_FALSE(ProfileAllowsUpdateCheck());
    QFile file(profile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Looks at the raw bytes as well: the key has to stand on a line of its own, spelled as
    // before.
    EXPECT_TRUE(file.readAll().contains("\r\nUpdateCheck=0\r\n"));
}

TEST_F(UpdateCheckSwitches, TheNoteSaysWhatIsSentInTheBuiltInLanguageOfRow24) {
    const struct {
        const char *row24;
        const char *heading;
        const char *counters;
    } rows[] = {
        {"Eng", "UPDATE CHECK:", "usage counters"},
        {"Fre", "VÉRIFICATION DES MISES À JOUR :", "compteurs d'utilisation"},
        {"Rus", "ПРОВЕРКА ОБНОВЛЕНИЙ:", "счётчики использования"},
        {"/home/u/Deutsch.lng", "UPDATE CHECK:", "usage counters"},   // a language file has no line for it
    };
    LoadProfileWith("");   // the table's rows
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row24);
        // Set after the profile is loaded, because loading would replace it.
        SetParamText(Row::Language, QString::fromUtf8(row.row24));
        FillAboutWindow();
        const QString text = MemoText();
        const QString note = text.section(u'\n', 2, 2);   // the line after the about paragraph
        EXPECT_TRUE(note.startsWith(QString::fromUtf8(row.heading))) << text.toStdString();
        // The note must name the address and switch file in use, here the test's own, and the menu
        // command by its current caption.
        for (const QString &part : {QString::fromUtf8(row.counters), server.Url(), switchFile,
                                    QStringLiteral("UpdateCheck=0"), QStringLiteral("[TApplication.FormSettings]"),
                                    fMain->miCheckUpdate->text()})
            EXPECT_TRUE(note.contains(part)) << part.toStdString() << " missing in " << note.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(".\n\n\nUPDATES:\nYour current version is the latest")));
    }
}

}  // namespace
