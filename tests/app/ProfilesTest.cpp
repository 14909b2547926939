/*
 * Runs profile loading, saving and resetting against real INI files in a temporary folder, with
 * the real windows and a clock the test can move. A load fills the settings grid and, when its
 * second argument is true, also applies the values to windows and language. A save writes grid,
 * window bounds and usage counters back and leaves foreign keys alone. An empty file name stands
 * for the main window's current profile, and loading or saving another file does not change which
 * one that is. The tests therefore often load one file and look into another.
 */
#include "app/AppPaths.h"
#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "base/LensoraError.h"
#include "app/ParamAccess.h"
#include "app/Profiles.h"
#include "app/uMain.h"
#include "platform/IniFile.h"
#include "settings/SettingsMain.h"
#include "support/WindowsFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// The section that holds the parameter items, the usage counters and the settings window's bounds.
// The main window's bounds have a section of their own.
const QString kSection = QStringLiteral("TApplication.FormSettings");

class Profiles : public WindowsFixture {
protected:
    // GoogleTest builds a new fixture object for a test, so the tests share no files.
    QTemporaryDir dir;
    QDateTime now = QDateTime(QDate(2014, 5, 6), QTime(12, 0, 0));

    void SetUp() override {
        WindowsFixture::SetUp();
        // The lambda reads the member at the time of the call, so assigning to now moves the
        // profile clock at once.
        SetProfileClock([this] { return now; });
        // Only the name is set. The file does not exist until a test writes it or a save creates
        // it.
        fMain->ProfileFileName = Path(QStringLiteral("current.ini"));
    }
    void TearDown() override {
        // The clock holds a pointer to this fixture, so it has to be taken out before the object
        // is destroyed.
        SetProfileClock({});
        WindowsFixture::TearDown();
    }
    QString Path(const QString &name) const { return dir.filePath(name); }
    // Opened without the text flag, so the bytes land as given and CR LF must be spelled out.
    // Existing content is replaced. A failed open marks the test as failed but returns only from
    // this helper.
    void Write(const QString &name, const QByteArray &text) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QByteArray Read(const QString &name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList KeysOf(const QString &name, const QString &section) const {
        return IniFile::Load(Path(name)).Keys(section);
    }
    // Parses the file again on each call, so it shows what reached the disk and not what the
    // program holds in memory. "<missing>" tells an absent key from an empty value.
    QString ValueOf(const QString &name, const QString &key) const {
        return IniFile::Load(Path(name)).ValueOr(kSection, key, QStringLiteral("<missing>"));
    }
};

TEST_F(Profiles, FirstExitWritesACompleteProfileInOrder) {
    LoadProfile(QString(), true);   // no file yet: the defaults
    EXPECT_EQ(FormSettings->sg->rowCount(), 26);
    // This minute and a second is the session length: with no counters stored, SL and ST both come
    // out as 61 and SE as 1.
    now = now.addSecs(61);
    SaveProfile(QString());

    QStringList expected = {QStringLiteral("ParameterCount")};
    for (int k = 1; k <= 26; ++k) expected << QStringLiteral("ParameterItem%1").arg(k);
    expected << QStringLiteral("SGColumnWidth1") << QStringLiteral("SE") << QStringLiteral("SL")
             << QStringLiteral("ST") << QStringLiteral("FormSettings_Height") << QStringLiteral("FormSettings_Left")
             << QStringLiteral("FormSettings_Top") << QStringLiteral("FormSettings_Width");
    const QString file = QStringLiteral("current.ini");
    EXPECT_EQ(IniFile::Load(Path(file)).Sections(), (QStringList{QStringLiteral("TApplication.fMain"), kSection}));
    EXPECT_EQ(KeysOf(file, QStringLiteral("TApplication.fMain")),
              (QStringList{QStringLiteral("fMain_Height"), QStringLiteral("fMain_Left"), QStringLiteral("fMain_Top"),
                           QStringLiteral("fMain_Width")}));
    EXPECT_EQ(KeysOf(file, kSection), expected);
    EXPECT_EQ(ValueOf(file, QStringLiteral("ParameterItem1")), QStringLiteral("VALUES"));
    EXPECT_EQ(ValueOf(file, QStringLiteral("ParameterItem19")), QStringLiteral("YYYY_MM_DD-HH_NN_SS-ZZZ"));
    // Wide enough for the default values, as the default profile text has it.
    EXPECT_EQ(ValueOf(file, QStringLiteral("SGColumnWidth1")), QStringLiteral("140"));
    EXPECT_EQ(ValueOf(file, QStringLiteral("SE")), QStringLiteral("1"));
    EXPECT_EQ(ValueOf(file, QStringLiteral("SL")), QStringLiteral("61"));
    EXPECT_EQ(ValueOf(file, QStringLiteral("ST")), QStringLiteral("61"));
    EXPECT_TRUE(Read(file).endsWith("\r\n"));
    // The blank line between sections is "\r\n\r\n", which holds no two adjacent line feeds.
    // Finding "\n\n" would mean bare line feeds were written.
    EXPECT_FALSE(Read(file).contains("\n\n"));   // CR LF throughout
}

TEST_F(Profiles, UsageCountersCountFromTheLoadedValues) {
    Write(QStringLiteral("current.ini"), "[TApplication.FormSettings]\r\nSE=4\r\nST=1000\r\nSL=7\r\n");
    LoadProfile(QString(), true);
    // The order is SE, ST, SL, with the values as stored. Loading alone does not count the new
    // session.
    EXPECT_EQ(UsageSummary(), QStringLiteral("4.1000.7"));
    const QDateTime loaded = now;
    now = loaded.addSecs(60).addMSecs(999);   // whole seconds, truncated
    SaveProfile(QString());
    EXPECT_EQ(ValueOf(QStringLiteral("current.ini"), QStringLiteral("SE")), QStringLiteral("5"));
    EXPECT_EQ(ValueOf(QStringLiteral("current.ini"), QStringLiteral("SL")), QStringLiteral("60"));
    EXPECT_EQ(ValueOf(QStringLiteral("current.ini"), QStringLiteral("ST")), QStringLiteral("1060"));
    // A second save counts from the load again, not from the first save: ST is 1000 + 100 = 1100
    // and not 1160, and SE stays at 5 instead of going up once per save.
    now = loaded.addSecs(100);
    SaveProfile(QString());
    EXPECT_EQ(ValueOf(QStringLiteral("current.ini"), QStringLiteral("SE")), QStringLiteral("5"));
    EXPECT_EQ(ValueOf(QStringLiteral("current.ini"), QStringLiteral("SL")), QStringLiteral("100"));
    EXPECT_EQ(ValueOf(QStringLiteral("current.ini"), QStringLiteral("ST")), QStringLiteral("1100"));
}

// Counters at the 64-bit limit stay there instead of wrapping to negative.
// The comment column fills what the loaded value column leaves.
TEST_F(Profiles, TheCommentColumnFitsTheLoadedValueColumn) {
    Write(QStringLiteral("wide.ini"), "[TApplication.FormSettings]\r\nParameterCount=26\r\nSGColumnWidth1=300\r\n");
    // One value column is wide and one narrow, so the second load has to give the comment column
    // room back after the first took it away.
    for (const char *name : {"wide.ini", "current.ini"}) {
        if (QByteArray(name) == "current.ini")
            Write(QStringLiteral("current.ini"), "[TApplication.FormSettings]\r\nParameterCount=26\r\nSGColumnWidth1=90\r\n");
        LoadProfile(Path(QString::fromUtf8(name)), true);
        const QTableWidget *grid = FormSettings->sg;
        // The width as the load left it. If fitting once more changes nothing, the load had
        // already fitted the column after it set the width of column 1.
        const int before = grid->columnWidth(2);
        FormSettings->FitCommentColumn();
        EXPECT_EQ(grid->columnWidth(2), before) << name;
    }
}

TEST_F(Profiles, UsageCountersStopAtTheLimit) {
    Write(QStringLiteral("current.ini"),
          "[TApplication.FormSettings]\r\nSE=9223372036854775807\r\nST=9223372036854775800\r\n");
    LoadProfile(QString(), true);
    // ST is stored 7 below the largest 64-bit value, so adding 60 would pass it, and SE has no
    // room even for 1. Both end at the limit, while SL starts from zero and is an ordinary 60.
    now = now.addSecs(60);
    SaveProfile(QString());
    EXPECT_EQ(ValueOf(QStringLiteral("current.ini"), QStringLiteral("SE")), QStringLiteral("9223372036854775807"));
    EXPECT_EQ(ValueOf(QStringLiteral("current.ini"), QStringLiteral("ST")), QStringLiteral("9223372036854775807"));
    EXPECT_EQ(ValueOf(QStringLiteral("current.ini"), QStringLiteral("SL")), QStringLiteral("60"));
}

TEST_F(Profiles, StoredValueCounts) {
    struct Case {
        const char *countLine;   // nullptr: no ParameterCount key
        int rows;
        const char *row3;
    };
    // ParameterItem4 is row 3, so "55" shows that the stored items were read and "100" that the
    // defaults took their place. A count that is absent, zero, negative or not a number leads to
    // the defaults. One that is too large is cut to 1000, and the items are still read.
    const Case cases[] = {
        {"ParameterCount=26", 26, "55"},
        {"ParameterCount=4", 4, "55"},
        {"ParameterCount=0", 26, "100"},     // nothing stored: the defaults
        {"ParameterCount=abc", 26, "100"},
        {"ParameterCount=", 26, "100"},      // empty: the defaults too
        {nullptr, 26, "100"},
        {"ParameterCount=30", 30, "55"},     // missing items read as empty
        {"ParameterCount=1000", 1000, "55"},
        // Read as 1000: no profile can exhaust memory, and none loses its values.
        {"ParameterCount=1001", 1000, "55"},
        {"ParameterCount=100000", 1000, "55"},
        {"ParameterCount=2000000000", 1000, "55"},
        {"ParameterCount=-3", 26, "100"},
    };
    for (const Case &c : cases) {
        // The form lives on through the whole loop, so this list is emptied to keep one case from
        // passing its content to the next.
        FormSettings->mLDefaultSV.clear();
        QByteArray text = "[TApplication.FormSettings]\r\n";
        if (c.countLine) text += QByteArray(c.countLine) + "\r\n";
        text += "ParameterItem1=VALUES\r\nParameterItem4=55\r\nSGColumnWidth1=140\r\n";
        Write(QStringLiteral("p.ini"), text);
        // Loaded without applying. Applying would set the language, whose labels bring the table
        // back to 26 rows and would hide the count under test.
        LoadProfile(Path(QStringLiteral("p.ini")), false);
        EXPECT_EQ(FormSettings->sg->rowCount(), c.rows) << (c.countLine ? c.countLine : "no count");
        EXPECT_EQ(GetParamText(Row::Scale), QString::fromUtf8(c.row3)) << (c.countLine ? c.countLine : "no count");
        // The column width is taken from the file also in the cases where its items are not used.
        EXPECT_EQ(FormSettings->sg->columnWidth(1), 140);
    }
}

// An applied profile with a count far above its items keeps them all, and the
// exit writes them back.
TEST_F(Profiles, AHugeCountKeepsTheStoredTable) {
    QByteArray text = "[TApplication.FormSettings]\r\nParameterCount=100000\r\n";
    QStringList values = FormSettings->DefaultSettings;
    values[1] = QStringLiteral("No Such Camera");
    values[3] = QStringLiteral("55");
    values[19] = QStringLiteral("kept_*");
    // Items count from 1 and the list from 0, so values[3] is written as ParameterItem4. The value
    // is put in by the last arg call, so a percent sign in it could not be taken for a place
    // marker.
    for (int k = 1; k <= values.size(); ++k)
        text += QStringLiteral("ParameterItem%1=%2\r\n").arg(k).arg(values[k - 1]).toUtf8();
    Write(QStringLiteral("current.ini"), text);
    LoadProfile(QString(), true);
    // The stored count is read as 1000, yet the applied table has 26 rows again. The padding is
    // gone and no stored value went with it.
    EXPECT_EQ(FormSettings->ValueColumn(), values);
    SaveProfile(QString());
    // The count written is that of the table, not the 100000 that was loaded.
    EXPECT_EQ(ValueOf(QStringLiteral("current.ini"), QStringLiteral("ParameterCount")), QStringLiteral("26"));
    EXPECT_EQ(ValueOf(QStringLiteral("current.ini"), QStringLiteral("ParameterItem2")), QStringLiteral("No Such Camera"));
    EXPECT_EQ(ValueOf(QStringLiteral("current.ini"), QStringLiteral("ParameterItem4")), QStringLiteral("55"));
    EXPECT_EQ(ValueOf(QStringLiteral("current.ini"), QStringLiteral("ParameterItem20")), QStringLiteral("kept_*"));
}

// What another program keeps in the profile, in another encoding, survives
// the load and the exit's save byte for byte.
TEST_F(Profiles, UnknownKeysInAnotherEncodingAreKeptByteForByte) {
    // These bytes are not valid UTF-8. Decoding them to text and encoding them again would put
    // replacement characters in their place, so the save has to carry the original bytes.
    Write(QStringLiteral("current.ini"), "[TApplication.FormSettings]\r\nParameterCount=26\r\nParameterItem4=55\r\n"
                                         "\r\n[Tail]\r\nz=\xFF\xFE\r\nna\xEFve=caf\xE9\r\n");
    LoadProfile(QString(), true);
    EXPECT_EQ(GetParamText(Row::Scale), QStringLiteral("55"));
    SaveProfile(QString());
    EXPECT_TRUE(Read(QStringLiteral("current.ini")).contains("\r\n[Tail]\r\nz=\xFF\xFE\r\nna\xEFve=caf\xE9\r\n"))
        << Read(QStringLiteral("current.ini")).toStdString();
}

TEST_F(Profiles, ASettingsOnlyLoadOfAShortTableLeavesMissingRows) {
    Write(QStringLiteral("short.ini"),
          "[TApplication.FormSettings]\r\nParameterCount=3\r\nParameterItem1=VALUES\r\n"
          "ParameterItem2=cam\r\nParameterItem3=fmt\r\n");
    LoadProfile(Path(QStringLiteral("short.ini")), false);
    EXPECT_EQ(FormSettings->sg->rowCount(), 3);
    EXPECT_EQ(GetParamText(Row::Device), QStringLiteral("cam"));
    // The window width is row 7, past the three rows loaded, so there is no cell to repair and the
    // sentinel comes back.
    EXPECT_EQ(GetParamInt(Row::WindowWidth), kInvalidParam);
}

TEST_F(Profiles, LoadingAnotherFileWritesBackToTheCurrentOne) {
    Write(QStringLiteral("other.ini"),
          "[TApplication.FormSettings]\r\nParameterCount=4\r\nParameterItem1=VALUES\r\nParameterItem4=77\r\n"
          "Unknown=kept\r\n[Mine]\r\nx=1\r\n");
    const QByteArray before = Read(QStringLiteral("other.ini"));
    // Applying the file does not make it the current profile. The save with an empty name below
    // goes to current.ini, which gets the 77, and other.ini keeps its bytes.
    LoadProfile(Path(QStringLiteral("other.ini")), true);
    SaveProfile(QString());
    EXPECT_EQ(Read(QStringLiteral("other.ini")), before);
    EXPECT_EQ(ValueOf(QStringLiteral("current.ini"), QStringLiteral("ParameterItem4")), QStringLiteral("77"));

    // Naming the file writes to it after all. The save merges into what is there: its own keys are
    // updated, while "Unknown" and the section "Mine" stay.
    SaveProfile(Path(QStringLiteral("other.ini")));   // unknown keys and sections survive a save
    const IniFile saved = IniFile::Load(Path(QStringLiteral("other.ini")));
    EXPECT_EQ(saved.Value(kSection, QStringLiteral("Unknown")), QStringLiteral("kept"));
    EXPECT_EQ(saved.Value(QStringLiteral("Mine"), QStringLiteral("x")), QStringLiteral("1"));
    // Applying set the language, whose 26 labels gave the table its 26 rows back.
    EXPECT_EQ(saved.Value(kSection, QStringLiteral("ParameterCount")), QStringLiteral("26"));
}

TEST_F(Profiles, ProfileBoundsMoveTheWindowsOnlyWhenApplied) {
    Write(QStringLiteral("p.ini"),
          "[TApplication.fMain]\r\nfMain_Height=222\r\nfMain_Left=5\r\nfMain_Top=6\r\nfMain_Width=333\r\n"
          "\r\n[TApplication.FormSettings]\r\nParameterCount=26\r\nParameterItem8=400\r\nParameterItem9=250\r\n"
          "FormSettings_Width=500\r\nFormSettings_Height=300\r\n");
    // Without applying, the file's width of 500 has no effect and the settings window keeps its
    // 650.
    LoadProfile(Path(QStringLiteral("p.ini")), false);
    EXPECT_EQ(FormSettings->width(), 650);
    LoadProfile(Path(QStringLiteral("p.ini")), true);
    EXPECT_EQ(FormSettings->size(), QSize(500, 300));
    // The main window ends where rows 7 and 8 put it when the values apply.
    EXPECT_EQ(fMain->size(), QSize(400, 250));
    EXPECT_TRUE(FormSettings->ips.FileName().isEmpty());   // storages point back
}

// Once the window is applied and records its moves, a load or a reset still
// places it by rows 7-10, as at start-up: restoring the window's storage
// records nothing.
TEST_F(Profiles, RowsSevenToTenWinOverTheStoredBoundsOnEveryLoad) {
    const QString name = DefaultProfileFileName();
    // ResetProfile writes to this file, so it has to go when the test ends. The destructor does
    // that also when a failed ASSERT leaves the test early.
    struct Remove {
        QString name;
        ~Remove() { QFile::remove(name); }
    } remove{name};
    // The stored bounds and the rows disagree on purpose. Ending at 600,500 would mean the bounds
    // section won, while 50,60 comes from ParameterItem10 and ParameterItem11, which are rows 9
    // and 10.
    Write(QStringLiteral("y.ini"),
          "[TApplication.fMain]\r\nfMain_Height=222\r\nfMain_Left=600\r\nfMain_Top=500\r\nfMain_Width=333\r\n"
          "\r\n[TApplication.FormSettings]\r\nParameterCount=26\r\nParameterItem8=400\r\n"
          "ParameterItem9=250\r\nParameterItem10=50\r\nParameterItem11=60\r\n");
    struct Case {
        const char *what;
        std::function<void()> load;
        QPoint expected;
    };
    // The reset expects 2,0 from the items of the default text, whose bounds section has a left
    // edge of 1.
    const Case cases[] = {
        {"Load Profile", [this] { LoadProfile(Path(QStringLiteral("y.ini")), true); }, {50, 60}},
        {"Reset Profile", [] { ResetProfile(); }, {2, 0}},
    };
    LoadProfile(QString(), true);
    fMain->show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the window somewhere that neither source names, and lets it record the move, so a
        // load that changes nothing cannot pass.
        fMain->move(300, 300);
        QCoreApplication::processEvents();
        ASSERT_EQ(fMain->Tag, 100);
        c.load();
        // Move events may arrive only now. The position and the rows are compared afterwards,
        // since a late event could still write a wrong position into the rows.
        QCoreApplication::processEvents();
        EXPECT_EQ(fMain->pos(), c.expected);
        EXPECT_EQ(QPoint(GetParamInt(Row::WindowX), GetParamInt(Row::WindowY)), c.expected);
    }
}

}  // namespace

namespace {

TEST_F(Profiles, ResetProfileWritesTheDefaultProfileText) {
    // The name comes from the program and not from the fixture's Path helper, hence the removal
    // guard here as well.
    const QString name = DefaultProfileFileName();
    struct Remove {
        QString name;
        ~Remove() { QFile::remove(name); }
    } remove{name};
    ResetProfile();
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("[TApplication.fMain]\r\nfMain_Height=200\r\nfMain_Left=1\r\nfMain_Top=0\r\n"
                                "fMain_Width=320\r\n\r\n[TApplication.FormSettings]\r\nParameterCount=26\r\n"
                                "ParameterItem1=VALUES\r\n"));
    EXPECT_TRUE(text.endsWith("ParameterItem26=.\r\nSGColumnWidth1=140\r\nFormSettings_Height=310\r\n"
                              "FormSettings_Left=340\r\nFormSettings_Top=0\r\nFormSettings_Width=650\r\n"));
    // One line end for each of the 39 lines of the default text, the last one included. The usage
    // counters are not among them.
    EXPECT_EQ(text.count("\r\n"), 39);
    // And it was loaded: the window goes where rows 9 and 10 of that text say.
    EXPECT_EQ(GetParamInt(Row::WindowX), 2);
    EXPECT_EQ(FormSettings->sg->columnWidth(1), 140);
    EXPECT_EQ(fMain->ProfileFileName, Path(QStringLiteral("current.ini")));   // unchanged
}

TEST_F(Profiles, SettingsOnlyThenSetCurrentRestoresTheFullTable) {
    Write(QStringLiteral("short.ini"),
          "[TApplication.FormSettings]\r\nParameterCount=3\r\nParameterItem1=VALUES\r\n"
          "ParameterItem2=\r\nParameterItem3=\r\n");
    LoadProfile(Path(QStringLiteral("short.ini")), false);
    EXPECT_EQ(GetParamInt(Row::WindowWidth), kInvalidParam);
    // No current.ini was written, so going back to the current profile loads the defaults: all 26
    // rows, and a window width of 320 instead of the sentinel.
    fMain->miSetCurrentProfileClick();
    EXPECT_EQ(FormSettings->sg->rowCount(), 26);
    EXPECT_EQ(GetParamInt(Row::WindowWidth), 320);
}

TEST_F(Profiles, SaveProfileToAnotherFileLeavesTheCurrentOneForExit) {
    LoadProfile(QString(), true);
    // The value changes between the two saves, so the file that holds 77 must be the named one and
    // the file with 88 the one written at exit.
    SetParamInt(Row::Scale, 77);
    SaveProfile(Path(QStringLiteral("x.ini")));
    SetParamInt(Row::Scale, 88);
    fMain->close();   // exit saves to ProfileFileName
    EXPECT_EQ(ValueOf(QStringLiteral("x.ini"), QStringLiteral("ParameterItem4")), QStringLiteral("77"));
    EXPECT_EQ(ValueOf(QStringLiteral("current.ini"), QStringLiteral("ParameterItem4")), QStringLiteral("88"));
    EXPECT_EQ(ValueOf(QStringLiteral("current.ini"), QStringLiteral("ParameterItem8")),
              QString::number(fMain->width()));
}

TEST_F(Profiles, AProfileThatCannotBeWrittenIsReportedAndNeverStopsTheExit) {
    LoadProfile(QString(), true);
    // Two ways to make a save fail: a path that runs through an ordinary file as if it were a
    // folder, and a folder standing where the profile should go.
    Write(QStringLiteral("plain-file"), "x");
    QDir(dir.path()).mkdir(QStringLiteral("a-folder.ini"));
    for (const QString &target : {Path(QStringLiteral("plain-file/p.ini")), Path(QStringLiteral("a-folder.ini"))}) {
        try {
            SaveProfile(target);
            ADD_FAILURE() << "saved to " << target.toStdString();
        } catch (const LensoraError &e) {
            // The message has to name the file, as it is what the user gets to see when the exit
            // save fails.
            EXPECT_TRUE(e.text().contains(target)) << e.text().toStdString();
        }
    }
    // The failed save must not have removed the folder or put a file in its place.
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("a-folder.ini"))).isDir());

    QStringList shown;
    // The presenter takes the error texts that would otherwise be shown. It holds a reference to
    // the local list, so it is reset below before that list goes out of scope.
    LensoraApplication::SetErrorPresenter([&](const QString &text) { shown << text; });
    fMain->ProfileFileName = Path(QStringLiteral("plain-file/p.ini"));
    // Shown first, so that the check for a hidden window at the end proves that close went through
    // despite the failed save.
    fMain->show();
    fMain->close();
    LensoraApplication::SetErrorPresenter({});
    EXPECT_EQ(shown.size(), 1);
    EXPECT_FALSE(fMain->isVisible());
}

}  // namespace
