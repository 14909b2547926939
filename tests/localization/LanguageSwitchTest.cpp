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
    EXPECT_EQ(GetParamText(24), QStringLiteral("Eng"));
    EXPECT_EQ(FormSettings->mLocalization, English());
    for (int row : {16, 17, 20, 21, 22, 23}) EXPECT_TRUE(RowHidden(row)) << row;
    EXPECT_FALSE(RowHidden(3));

    SetLanguage(QStringLiteral("Rus"));
    EXPECT_EQ(GetParamText(24), QStringLiteral("Rus"));
    EXPECT_EQ(GetLString(10), ExtractSection(BuiltInLanguageText(u"Rus"), 1)[9]);
    EXPECT_EQ(fMain->acScale->text(), QStringLiteral("acScale"));

    // A file named like a code is tried first; refused for its length, it
    // leaves everything as it was.
    WriteFile(QStringLiteral("Fre"), QStringList(10, QStringLiteral("x")));
    SetLanguage(QStringLiteral("Fre"));
    EXPECT_EQ(GetParamText(24), QStringLiteral("Rus"));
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
    EXPECT_EQ(GetParamText(24), path);
    EXPECT_EQ(fMain->windowTitle(), QStringLiteral("Lensora by www.brightmoor.example"));
}

TEST_F(Localization, LabelsDecideRowsAndVisibility) {
    // Section 2 of 20 lines (section 5 takes the other 6 lines): the grid is
    // cut to the header and rows 1..19.
    QStringList text = English();
    const qsizetype section2 = 34;   // first label line
    for (int i = 0; i < 6; ++i) text.move(section2 + 20, text.size() - 2);
    // Labels for rows 16 and 17 make them visible.
    text[section2 + 16] = QStringLiteral("Borders");
    text[section2 + 17] = QStringLiteral(" ");
    ASSERT_EQ(ExtractSection(text, 2).size(), 20);
    LoadLanguageFile(WriteFile(QStringLiteral("short.lng"), text));
    EXPECT_EQ(FormSettings->sg->rowCount(), 20);
    EXPECT_FALSE(RowHidden(16));
    EXPECT_FALSE(RowHidden(17));   // blanks are a label

    fMain->miSetEnglish->trigger();
    EXPECT_EQ(FormSettings->sg->rowCount(), 26);
    EXPECT_TRUE(RowHidden(16));
    EXPECT_TRUE(RowHidden(17));
}

TEST_F(Localization, TheDumpHoldsTheCurrentTexts) {
    SetLanguage(QStringLiteral("Eng"));
    const QStringList dump = BuildLanguageText(kSeparatorLine.toString());
    EXPECT_EQ(dump.size(), 142);
    EXPECT_EQ(dump.count(kSeparatorLine.toString()), 5);
    EXPECT_EQ(ExtractSection(dump, 3), ExtractSection(English(), 3));
    // A dump is one section short of a language file: the loader refuses it.
    LoadLanguageFile(WriteFile(QStringLiteral("dump.lng"), dump));
    EXPECT_EQ(GetParamText(24), QStringLiteral("Eng"));

    SetLanguage(QStringLiteral("Fre"));
    const QStringList french = BuiltInLanguageText(u"Fre");
    const QStringList frenchDump = BuildLanguageText(kSeparatorLine.toString());
    for (int section = 1; section <= 4; ++section)
        EXPECT_EQ(ExtractSection(frenchDump, section), ExtractSection(french, section)) << section;
}

TEST_F(Localization, TheDumpListsTheVideoMenuItems) {
    SetLanguage(QStringLiteral("Eng"));
    fMain->acRefreshExecute();
    const QStringList section = ExtractSection(BuildLanguageText(kSeparatorLine.toString()), 3);
    // 63 designed slots, then each virtual camera and its formats.
    ASSERT_EQ(section.size(), 63 + 1 + 5 + 1 + 2);
    EXPECT_EQ(section[63], QStringLiteral("Virtual Camera 1"));
    EXPECT_EQ(section[64], QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits"));
    EXPECT_EQ(section[69], QStringLiteral("Virtual Camera 2"));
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
