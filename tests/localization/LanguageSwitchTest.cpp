#include "app/AppWindows.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "localization/CaptionSlots.h"
#include "localization/Language.h"
#include "localization/LanguageText.h"
#include "settings/SettingsMain.h"
#include "support/WindowsFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

class Localization : public WindowsFixture {
protected:
    QTemporaryDir dir;
    QString previousFolder;

    void SetUp() override {
        WindowsFixture::SetUp();
        FormSettings->FillValueColumn(FormSettings->DefaultSettings);
        FormSettings->FillLabelColumn(FormSettings->Memo3);
        previousFolder = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override {
        QDir::setCurrent(previousFolder);
        WindowsFixture::TearDown();
    }
    static QStringList English() { return BuiltInLanguageText(u"Eng"); }
    QString WriteFile(const QString &name, const QStringList &lines, const QByteArray &prefix = {}) const {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(prefix + LanguageDumpBytes(lines));
        return file.fileName();
    }
    static QStringList Captions(QWidget *window) {
        QStringList lines;
        CollectCaptions(window, lines);
        return lines;
    }
    static bool RowHidden(int row) { return FormSettings->sg->rowHeight(row) == 0; }
};

TEST_F(Localization, DesignedCaptionsDifferFromEnglishWhereTheWindowSaysSo) {
    const QStringList designed = Captions(fMain);
    const QStringList english = ExtractSection(English(), 3);
    ASSERT_EQ(designed.size(), 63);
    ASSERT_EQ(english.size(), 63);
    QStringList differing;
    for (int i = 0; i < 63; ++i)
        if (designed[i] != english[i]) differing << QStringLiteral("%1:%2").arg(i + 1).arg(designed[i]);
    EXPECT_EQ(differing, (QStringList{QStringLiteral("1:Lensora"), QStringLiteral("7:Check Update"),
                                      QStringLiteral("10:Screenshot"), QStringLiteral("53:acScale")}));
    EXPECT_EQ(Captions(FormSettings), ExtractSection(English(), 4));   // the settings window is designed in English
}

TEST_F(Localization, ApplyingCaptionsStopsAtTheLastLine) {
    EXPECT_EQ(ApplyCaptions(fMain, ExtractSection(English(), 3)), 63);
    EXPECT_EQ(fMain->windowTitle(), QStringLiteral("Lensora by www.brightmoor.example"));
    EXPECT_EQ(MenuItemCaption(fMain->miCheckUpdate), QStringLiteral("Check for Update"));
    EXPECT_EQ(MenuItemCaption(fMain->miScreenshot), QStringLiteral("Make Shot (photo)"));
    EXPECT_EQ(fMain->acScale->text(), QStringLiteral("Scale"));
    EXPECT_EQ(fMain->miScreenshot->text(), QStringLiteral("Make Shot (photo)\tF6"));   // the action's key shows

    QStringList forty;
    for (int i = 1; i <= 40; ++i) forty << QStringLiteral("L%1").arg(i);
    EXPECT_EQ(ApplyCaptions(fMain, forty), 40);
    EXPECT_EQ(MenuItemCaption(fMain->miDisplayFormBorders), QStringLiteral("L40"));
    EXPECT_EQ(MenuItemCaption(fMain->mi1), QStringLiteral("1"));
    EXPECT_EQ(fMain->acStart->text(), QStringLiteral("Start"));
    EXPECT_TRUE(fMain->miSep->isVisible() && !fMain->miSep->isSeparator());   // "L8" is no separator

    QStringList twenty = ExtractSection(English(), 4);
    twenty << QStringLiteral("a") << QStringLiteral("b") << QStringLiteral("c") << QStringLiteral("d");
    EXPECT_EQ(ApplyCaptions(FormSettings, twenty), 16);
    EXPECT_EQ(ApplyCaptions(FormSettings, {}), 0);
}

TEST_F(Localization, DeviceItemsFollowTheDesignedSlots) {
    QMenu *device1 = fMain->miVideo->addMenu(QStringLiteral("Cam A"));
    QAction *format1 = device1->addAction(QStringLiteral("Fmt A"));
    QMenu *device2 = fMain->miVideo->addMenu(QStringLiteral("Cam B"));
    QAction *format2 = device2->addAction(QStringLiteral("Fmt B"));
    fMain->VideoMenuItems = {device1->menuAction(), format1, device2->menuAction(), format2};

    QStringList lines = ExtractSection(English(), 3);
    lines << QStringLiteral("D1") << QStringLiteral("F1") << QStringLiteral("D2");
    EXPECT_EQ(ApplyCaptions(fMain, lines), 66);
    EXPECT_EQ(device1->title(), QStringLiteral("D1"));
    EXPECT_EQ(format1->text(), QStringLiteral("F1"));
    EXPECT_EQ(device2->title(), QStringLiteral("D2"));
    EXPECT_EQ(format2->text(), QStringLiteral("Fmt B"));
    EXPECT_EQ(Captions(fMain).size(), 67);

    delete device2;   // an item gone meanwhile is skipped, not touched
    EXPECT_EQ(Captions(fMain).size(), 67);
}

TEST_F(Localization, SetLanguageByCodeOrFile) {
    SetLanguage(QStringLiteral("eng"));   // codes are exact: anything else is English
    EXPECT_EQ(GetParamText(Row::Language), QStringLiteral("Eng"));
    EXPECT_EQ(FormSettings->mLocalization, English());
    for (int row : {16, 17, 20, 21, 22, 23}) EXPECT_TRUE(RowHidden(row)) << row;
    EXPECT_FALSE(RowHidden(3));

    SetLanguage(QStringLiteral("Rus"));
    EXPECT_EQ(GetParamText(Row::Language), QStringLiteral("Rus"));
    EXPECT_EQ(GetLString(10), ExtractSection(BuiltInLanguageText(u"Rus"), 1)[9]);
    EXPECT_EQ(fMain->acScale->text(), QStringLiteral("acScale"));

    // A file named like a code is tried first; refused for its length, it
    // leaves everything as it was.
    WriteFile(QStringLiteral("Fre"), QStringList(10, QStringLiteral("x")));
    SetLanguage(QStringLiteral("Fre"));
    EXPECT_EQ(GetParamText(Row::Language), QStringLiteral("Rus"));
    EXPECT_EQ(FormSettings->mLocalization, BuiltInLanguageText(u"Rus"));
}

TEST_F(Localization, LanguageFilesNeedExactly147Lines) {
    QStringList text = English();
    text[1] = QStringLiteral("First message, from a file");
    for (int extra : {-1, 1}) {
        QStringList wrong = text;
        if (extra < 0) wrong.removeLast(); else wrong << QString();
        const QString path = WriteFile(QStringLiteral("wrong.lng"), wrong);
        LoadLanguageFile(path);
        EXPECT_EQ(GetLString(1), QStringLiteral("Localization strings loaded from captions to memo")) << extra;
    }
    // A byte-order mark and a trailing blank on a separator line do no harm.
    text[33] += u' ';
    const QString path = WriteFile(QStringLiteral("good.lng"), text, "\xEF\xBB\xBF");
    LoadLanguageFile(path);
    EXPECT_EQ(GetLString(1), QStringLiteral("First message, from a file"));
    EXPECT_EQ(GetParamText(Row::Language), path);
    EXPECT_EQ(fMain->windowTitle(), QStringLiteral("Lensora by www.brightmoor.example"));
}

// A label's caption from a language file is shown as written, never as rich
// text (slot 3 of the main window is its label).
TEST_F(Localization, ALabelsCaptionIsPlainText) {
    QStringList captions = ExtractSection(English(), 3);
    captions[2] = QStringLiteral("<a href=\"http://example.invalid/\">CLICK HERE</a>");
    ApplyCaptions(fMain, captions);
    EXPECT_EQ(fMain->Label2->text(), captions[2]);
    EXPECT_EQ(fMain->Label2->textFormat(), Qt::PlainText);
}

TEST_F(Localization, LabelsDecideRowsAndVisibility) {
    // Section 2 of 20 lines (section 5 takes the other 6 lines): rows 20..25
    // have no label and are hidden, and keep their values.
    QStringList text = English();
    const qsizetype section2 = 34;   // first label line
    for (int i = 0; i < 6; ++i) text.move(section2 + 20, text.size() - 2);
    // Labels for rows 16 and 17 make them visible.
    text[section2 + 16] = QStringLiteral("Borders");
    text[section2 + 17] = QStringLiteral(" ");
    ASSERT_EQ(ExtractSection(text, 2).size(), 20);
    SetParamText(Row::ShotCount, QStringLiteral("7"));
    const QString path = WriteFile(QStringLiteral("short.lng"), text);
    LoadLanguageFile(path);
    EXPECT_EQ(FormSettings->sg->rowCount(), 26);
    EXPECT_FALSE(RowHidden(16));
    EXPECT_FALSE(RowHidden(17));   // blanks are a label
    for (int row = 20; row <= 25; ++row) EXPECT_TRUE(RowHidden(row)) << row;
    EXPECT_EQ(GetParamText(Row::Language), path);
    EXPECT_EQ(GetParamText(Row::ShotCount), QStringLiteral("7"));

    fMain->miSetEnglish->trigger();
    EXPECT_EQ(FormSettings->sg->rowCount(), 26);
    EXPECT_TRUE(RowHidden(16));
    EXPECT_TRUE(RowHidden(17));
    QStringList expected = FormSettings->DefaultSettings;
    expected[Row::ShotCount] = QStringLiteral("7");
    expected[Row::Language] = QStringLiteral("Eng");
    for (int row = 20; row <= 25; ++row) {
        ASSERT_TRUE(FormSettings->sg->item(row, 0)) << row;
        EXPECT_EQ(FormSettings->sg->item(row, 0)->text(), QString::number(row));
        EXPECT_EQ(FormSettings->sg->item(row, 1)->text(), expected[row]) << row;
    }
    EXPECT_FALSE(RowHidden(Row::Id));   // labelled in English
}

// A value table shorter than the labels (a settings-only load of a short
// profile) grows back with every row numbered and its value cell editable.
TEST_F(Localization, RowsThatTheLabelsAddAreNumbered) {
    FormSettings->FillValueColumn({QStringLiteral("VALUES"), QStringLiteral("cam"), QStringLiteral("fmt")});
    SetLanguage(QStringLiteral("Eng"));
    ASSERT_EQ(FormSettings->sg->rowCount(), 26);
    for (int row = 0; row < 26; ++row) {
        ASSERT_TRUE(FormSettings->sg->item(row, 0)) << row;
        EXPECT_EQ(FormSettings->sg->item(row, 0)->text(), QString::number(row));
        ASSERT_TRUE(FormSettings->sg->item(row, 1)) << row;
        EXPECT_EQ(bool(FormSettings->sg->item(row, 1)->flags() & Qt::ItemIsEditable), row > 0) << row;
    }
    EXPECT_EQ(GetParamText(Row::Format), QStringLiteral("fmt"));
    EXPECT_EQ(GetParamInt(Row::WindowWidth), 320);   // an added row reads as its default
}

// What loading a text may change, to compare before and after.
struct ShownTexts {
    QStringList messages, labels, captions;
    std::vector<bool> hidden;
    bool operator==(const ShownTexts &) const = default;
};

ShownTexts Shown() {
    ShownTexts shown{FormSettings->mLStrings, {}, {}, {}};
    for (int row = 0; row < FormSettings->sg->rowCount(); ++row) {
        const QTableWidgetItem *label = FormSettings->sg->item(row, 2);
        shown.labels << (label ? label->text() : QString());
        shown.hidden.push_back(FormSettings->sg->isRowHidden(row));
    }
    for (QWidget *window : LocalizedWindows()) CollectCaptions(window, shown.captions);
    return shown;
}

class DumpRoundTrip : public Localization, public testing::WithParamInterface<const char *> {};

TEST_P(DumpRoundTrip, ADumpIsTheLanguageTextAndLoadsBackChangingNothing) {
    const QString code = QString::fromLatin1(GetParam());
    SetLanguage(code);
    const QStringList dump = BuildLanguageText(kSeparatorLine.toString());
    EXPECT_EQ(dump.size(), kLanguageTextLineCount);
    EXPECT_EQ(dump, BuiltInLanguageText(code));

    const ShownTexts before = Shown();
    const QString path = WriteFile(QStringLiteral("dump.lng"), dump);
    LoadLanguageFile(path);
    EXPECT_EQ(GetParamText(Row::Language), path);   // accepted
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(BuildLanguageText(kSeparatorLine.toString()), dump);
}

INSTANTIATE_TEST_SUITE_P(Languages, DumpRoundTrip, testing::Values("Eng", "Fre", "Rus"));

TEST_F(Localization, ADumpFollowsTheAppliedTextsShape) {
    // A file whose section 2 has 20 lines and section 5 the 10 others: the
    // dump keeps that shape, with its 147 lines.
    QStringList text = English();
    for (int i = 0; i < 6; ++i) text.move(34 + 20, text.size() - 2);
    LoadLanguageFile(WriteFile(QStringLiteral("short.lng"), text));
    ASSERT_EQ(FormSettings->Memo3.size(), 20);
    EXPECT_EQ(BuildLanguageText(kSeparatorLine.toString()), text);

    // Caption lines beyond the slots move the rest into section 5; the dump
    // writes every slot and as many closing lines as leave it 147 lines long.
    QStringList longer = English();
    longer.insert(34 + 26 + 1 + 63, QStringLiteral("beyond the slots"));
    longer.removeAt(longer.size() - 2);
    LoadLanguageFile(WriteFile(QStringLiteral("long.lng"), longer));
    ASSERT_EQ(GetParamText(Row::Language), QDir(dir.path()).filePath(QStringLiteral("long.lng")));
    const QStringList dump = BuildLanguageText(kSeparatorLine.toString());
    EXPECT_EQ(dump.size(), kLanguageTextLineCount);
    EXPECT_EQ(ExtractSection(dump, 3), ExtractSection(English(), 3));
}

TEST_F(Localization, TheStartUpDumpIsTheEnglishText) {
    // Windows as made, nothing applied, the grid without rows.
    FormSettings->sg->setRowCount(0);
    FormSettings->mLocalization.clear();
    DumpCurrentLanguage();
    QFile file(LanguageDumpFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << LanguageDumpFileName().toStdString();
    EXPECT_EQ(file.readAll(), LanguageDumpBytes(English()));
    EXPECT_EQ(FormSettings->sg->rowCount(), 0);   // the windows were not touched
    EXPECT_EQ(MenuItemCaption(fMain->miCheckUpdate), QStringLiteral("Check Update"));
}

TEST_F(Localization, TheDumpLeavesOutTheVideoMenuItems) {
    SetLanguage(QStringLiteral("Eng"));
    fMain->acRefreshExecute();
    ASSERT_GT(Captions(fMain).size(), 63);   // the virtual cameras are listed
    const QStringList dump = BuildLanguageText(kSeparatorLine.toString());
    EXPECT_EQ(dump.size(), kLanguageTextLineCount);
    EXPECT_EQ(ExtractSection(dump, 3), ExtractSection(English(), 3));
}

TEST_F(Localization, BytesThatAreNoUtf8SurviveLoadAndDump) {
    // A text saved in Windows-1251: "Старт" for Start and "Масштаб" for the
    // label of row 3.
    QByteArray bytes = LanguageDumpBytes(English());
    const QByteArray start = "\xd1\xf2\xe0\xf0\xf2";
    const QByteArray scale = "\xcc\xe0\xf1\xf8\xf2\xe0\xe1";
    bytes.replace("\r\nStart\r\n", "\r\n" + start + "\r\n");   // message 10 and both Start slots
    bytes.replace("\r\nScale video in percents from original\r\n", "\r\n" + scale + "\r\n");
    ASSERT_EQ(bytes.count(start), 3);
    ASSERT_EQ(bytes.count(scale), 1);
    QFile file(dir.filePath(QStringLiteral("cp1251.lng")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    LoadLanguageFile(file.fileName());
    ASSERT_EQ(GetParamText(Row::Language), file.fileName());
    // Shown as replacement characters, one per byte.
    EXPECT_EQ(MenuItemCaption(fMain->miStart), QString(5, QChar::ReplacementCharacter));
    EXPECT_EQ(fMain->acStart->text(), QString(5, QChar::ReplacementCharacter));
    EXPECT_EQ(FormSettings->sg->item(3, 2)->text(), QString(7, QChar::ReplacementCharacter));
    // Written back byte for byte.
    EXPECT_EQ(LanguageDumpBytes(BuildLanguageText(kSeparatorLine.toString())), bytes);
}

TEST_F(Localization, AnActionsSlotLeavesItsMenuItemAlone) {
    struct Pair {
        QAction *item;
        int itemLine;
        QAction *action;
        int actionLine;
    };
    const Pair pairs[] = {
        {fMain->miAbout, 6, fMain->acAbout, 61},
        {fMain->miScreenshot, 10, fMain->acScreenshot, 60},
        {fMain->miShowSettingsForm, 14, fMain->acShowSettingsForm, 54},
        {fMain->miPosCenter, 33, fMain->acCenter, 55},
        {fMain->miPosTopLeft, 34, fMain->acTopLeft, 62},
        {fMain->miStepLeft, 35, fMain->acStepLeft, 56},
        {fMain->miStepDown, 38, fMain->acStepDown, 59},
        {fMain->miRefreshDevicesList, 39, fMain->acRefresh, 52},
    };
    // Each item's slot holds the caption its action has now (the link from an
    // item to its action holds while the two agree); the action's slot says
    // something else.
    SetLanguage(QStringLiteral("Eng"));
    QStringList text = English();
    const qsizetype section3 = 61;   // index of section 3's first line
    for (const Pair &p : pairs) {
        text[section3 + p.itemLine - 1] = p.action->text();
        text[section3 + p.actionLine - 1] = QStringLiteral("action %1").arg(p.actionLine);
    }
    LoadLanguageFile(WriteFile(QStringLiteral("pairs.lng"), text));
    for (const Pair &p : pairs) {
        EXPECT_EQ(MenuItemCaption(p.item), text[section3 + p.itemLine - 1]);
        EXPECT_EQ(p.action->text(), QStringLiteral("action %1").arg(p.actionLine));
    }
}

TEST_F(Localization, StartAndStopFollowTheViewAcrossLanguageChanges) {
    const QStringList french = ExtractSection(BuiltInLanguageText(u"Fre"), 1);
    const QStringList english = ExtractSection(English(), 1);
    SetLanguage(QStringLiteral("Eng"));
    fMain->acRefreshExecute();
    fMain->acStart->trigger();
    ASSERT_TRUE(fMain->VideoRunning());
    EXPECT_EQ(MenuItemCaption(fMain->miStart), english[6]);   // "Stop"

    SetLanguage(QStringLiteral("Fre"));
    EXPECT_EQ(fMain->acStart->text(), french[6]);   // "Arrêter"
    EXPECT_EQ(MenuItemCaption(fMain->miStart), french[6]);

    fMain->acStart->trigger();   // F2 stops the view it shows as running
    EXPECT_FALSE(fMain->VideoRunning());
    EXPECT_EQ(MenuItemCaption(fMain->miStart), french[9]);   // "Démarrer"

    SetLanguage(QStringLiteral("Rus"));
    EXPECT_EQ(fMain->acStart->text(), ExtractSection(BuiltInLanguageText(u"Rus"), 1)[9]);
}

TEST_F(Localization, ASeparatorCaptionDrawsASeparator) {
    QStringList lines = ExtractSection(English(), 3);
    lines[7] = QStringLiteral("Not a line");   // miSep
    lines[6] = QStringLiteral("-");            // miCheckUpdate
    ApplyCaptions(fMain, lines);
    EXPECT_FALSE(fMain->miSep->isSeparator());
    EXPECT_TRUE(fMain->miCheckUpdate->isSeparator());
    EXPECT_EQ(Captions(fMain)[6], QStringLiteral("-"));
}

}  // namespace

namespace {

// The commands added after the slot tables were fixed take no slot: their
// captions come from the built-in language of row 24 (English for a file),
// and dumps and the slot walk stay as they were.
TEST_F(Localization, CommandsWithoutASlotSpeakTheBuiltInLanguageOfRow24) {
    const QString frenchFile = WriteFile(QStringLiteral("french.lng"), BuiltInLanguageText(u"Fre"));
    struct Case {
        QString language;   // a code, or a language file
        QString record;
        QString onTop;
    };
    const Case cases[] = {
        {QStringLiteral("Fre"), QStringLiteral("Enregistrer la vidéo"), QStringLiteral("Toujours au premier plan")},
        {QStringLiteral("Rus"), QStringLiteral("Записать видео"), QStringLiteral("Поверх всех окон")},
        {frenchFile, QStringLiteral("Record Video"), QStringLiteral("Always on Top")},
        {QStringLiteral("Eng"), QStringLiteral("Record Video"), QStringLiteral("Always on Top")},
    };
    for (const Case &c : cases) {
        SetLanguage(c.language);
        EXPECT_EQ(GetParamText(Row::Language), c.language);
        EXPECT_EQ(fMain->acRecord->text(), c.record) << c.language.toStdString();
        EXPECT_EQ(MenuItemCaption(fMain->miRecord), c.record) << c.language.toStdString();
        EXPECT_EQ(MenuItemCaption(fMain->miAlwaysOnTop), c.onTop) << c.language.toStdString();
        EXPECT_EQ(fMain->miRecord->text(), c.record + QStringLiteral("\tF7"));

        const QStringList captions = Captions(fMain);
        EXPECT_EQ(captions.size(), 63);
        const QStringList dump = BuildLanguageText(kSeparatorLine.toString());
        EXPECT_EQ(dump.size(), kLanguageTextLineCount);
        for (const QString &text : {c.record, c.onTop}) {
            EXPECT_FALSE(captions.contains(text)) << text.toStdString();
            EXPECT_FALSE(dump.contains(text)) << text.toStdString();
        }
    }
    // A language text applies to the designed slots only: the same lines
    // land where they did before these commands existed.
    QStringList lines = ExtractSection(English(), 3);
    lines << QStringLiteral("beyond the last slot");
    EXPECT_EQ(ApplyCaptions(fMain, lines), 63);
    EXPECT_EQ(fMain->acRecord->text(), QStringLiteral("Record Video"));
    EXPECT_EQ(fMain->pm1->windowTitle(), QString());
}

}  // namespace
