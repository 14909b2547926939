/*
 * Exercises reading and writing of parameters through the settings grid, plus the texts that feed
 * it: defaults, default profile and messages. The grid is the store itself, so a read can change
 * it: an unusable integer or a blank text is replaced in the cell by the row's default. The
 * fixture fills the value column before a test runs, and its cell helpers go round the accessors
 * to show what these left behind. Rows outside the grid are neither created nor changed.
 */
#include "app/ParamAccess.h"
#include "app/AppWindows.h"
#include "settings/SettingsMain.h"
#include "support/WindowsFixture.h"

#include <QCoreApplication>
#include <QTableWidget>

namespace {

class ParamAccess : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        // The tests count on this fill: it gives the cells their starting values and the items
        // that SetCell writes to.
        FormSettings->FillValueColumn(FormSettings->DefaultSettings);
    }
    static QString Cell(int row) {
        const QTableWidgetItem *item = FormSettings->sg->item(row, 1);
        return item ? item->text() : QStringLiteral("<none>");
    }
    // Needs an existing item in the row, as the pointer is used without a check.
    static void SetCell(int row, const QString &text) { FormSettings->sg->item(row, 1)->setText(text); }
};

TEST_F(ParamAccess, IntegerRowsAreRepairedToTheirDefault) {
    struct Case {
        const char *cell;
        int expected;
        const char *cellAfter;
    };
    const Case cases[] = {
        {"abc", 100, "100"},
        {"-189234554", 100, "100"},   // the sentinel itself counts as invalid
        {"$F4B88286", 100, "100"},    // so does its bit pattern
        {"", 100, "100"},
        {"75", 75, "75"},
        {" 75", 75, " 75"},           // a valid text is left as typed
        {"x4B", 75, "x4B"},
        {"-189234553", -189234553, "-189234553"},
    };
    // Row 3 is the cell behind Row::Scale. The getter has to run before the cell is compared,
    // because the repair happens during the read: "abc" returns 100 and leaves "100" behind, while
    // "x4B" returns 75 and stays "x4B".
    for (const Case &c : cases) {
        SetCell(3, QString::fromUtf8(c.cell));
        EXPECT_EQ(GetParamInt(Row::Scale), c.expected) << c.cell;
        EXPECT_EQ(Cell(3), QString::fromUtf8(c.cellAfter)) << c.cell;
    }
}

TEST_F(ParamAccess, TextRowsRepairOnlyBlankValues) {
    SetCell(18, QStringLiteral("   "));
    EXPECT_EQ(GetParamText(Row::DateTimeFormat), QStringLiteral("YYYY_MM_DD-HH_NN_SS-ZZZ"));
    EXPECT_EQ(Cell(18), QStringLiteral("YYYY_MM_DD-HH_NN_SS-ZZZ"));

    // Blank means nothing but white space. Outer spaces around other text are part of the value
    // and come back untrimmed.
    SetCell(18, QStringLiteral(" x "));
    EXPECT_EQ(GetParamText(Row::DateTimeFormat), QStringLiteral(" x "));

    SetCell(1, QStringLiteral(" \t"));   // rows with an empty default stay empty
    EXPECT_EQ(GetParamText(Row::Device), QString());
}

TEST_F(ParamAccess, MissingRowsReadAsSentinelOrDefaultWithoutTouchingTheGrid) {
    // The language row now lies past the end. An integer read reports that with kInvalidParam,
    // while a text read still finds the default "Eng".
    FormSettings->sg->setRowCount(24);   // rows 0..23
    EXPECT_EQ(GetParamInt(Row::Language), kInvalidParam);
    EXPECT_EQ(GetParamText(Row::Language), QStringLiteral("Eng"));
    EXPECT_EQ(GetParamInt(-1), kInvalidParam);
    SetParamText(Row::Language, QStringLiteral("Rus"));   // a write beyond the end changes nothing
    SetParamInt(30, 5);
    EXPECT_EQ(FormSettings->sg->rowCount(), 24);
}

TEST_F(ParamAccess, WritersStoreDecimalAndTextUnchanged) {
    SetParamInt(Row::VideoX, -42);
    EXPECT_EQ(Cell(5), QStringLiteral("-42"));
    // The lowest 32-bit value has no positive counterpart, so a writer that negates first would
    // fail here.
    SetParamInt(Row::VideoX, INT32_MIN);
    EXPECT_EQ(Cell(5), QStringLiteral("-2147483648"));
    SetParamText(Row::FileMask, QStringLiteral("  cam_*.jpg "));
    EXPECT_EQ(Cell(19), QStringLiteral("  cam_*.jpg "));
}

TEST_F(ParamAccess, CommentColumnTakesTheRestOfTheWindow) {
    FormSettings->resize(650, 395);
    FormSettings->sg->setColumnWidth(0, 25);
    FormSettings->sg->setColumnWidth(1, 140);
    FormSettings->FitCommentColumn();
    // 650 - 25 - 140 leaves 485, and the fit holds back another 50, which gives 435. At a width of
    // 600 the same sum gives 385.
    EXPECT_EQ(FormSettings->sg->columnWidth(2), 435);

    FormSettings->show();   // a hidden window gets its resize events only when shown
    FormSettings->resize(600, 395);   // resizing the window refits it
    QCoreApplication::processEvents();
    EXPECT_EQ(FormSettings->sg->columnWidth(2), 385);

    // 600 - 25 - 900 is already negative, so the result is held at 0.
    FormSettings->sg->setColumnWidth(1, 900);   // never below zero
    FormSettings->FitCommentColumn();
    EXPECT_EQ(FormSettings->sg->columnWidth(2), 0);
}

TEST_F(ParamAccess, MessagesByNumber) {
    EXPECT_EQ(GetLString(30), QStringLiteral("Latest Version: \"%s\""));
    EXPECT_EQ(GetLString(1), QStringLiteral("Localization strings loaded from captions to memo"));
    EXPECT_EQ(GetLString(33), QString());
    EXPECT_EQ(GetLString(0), QString());
    // Messages come from this list at the time of the call. Number 2 lies past a list with one
    // entry and gives empty text, not an error.
    FormSettings->mLStrings = QStringList{QStringLiteral("only")};
    EXPECT_EQ(GetLString(2), QString());
}

TEST(ParameterRows, DefaultProfileTextDiffersFromTheDefaultsOnlyInTheWindowPlace) {
    const QStringList config = DefaultConfigLines();
    // 7 lines up to the count, the count, 26 items and 5 closing lines make 39. The check is fatal
    // because the lines below index into the list. Items count from 1 and rows from 0, so row r is
    // ParameterItem(r+1) at config[8 + r]: row 9 is ParameterItem10 at config[17].
    ASSERT_EQ(config.size(), 39);
    EXPECT_EQ(config[0], QStringLiteral("[TApplication.fMain]"));
    EXPECT_EQ(config[5], QString());
    EXPECT_EQ(config[7], QStringLiteral("ParameterCount=26"));
    EXPECT_EQ(config[8], QStringLiteral("ParameterItem1=VALUES"));
    EXPECT_EQ(config[10], QStringLiteral("ParameterItem3="));
    EXPECT_EQ(config[17], QStringLiteral("ParameterItem10=2"));
    EXPECT_EQ(config[18], QStringLiteral("ParameterItem11=0"));
    EXPECT_EQ(config[26], QStringLiteral("ParameterItem19=YYYY_MM_DD-HH_NN_SS-ZZZ"));
    EXPECT_EQ(config[31], QStringLiteral("ParameterItem24=1"));
    EXPECT_EQ(config[33], QStringLiteral("ParameterItem26=."));
    EXPECT_EQ(config[34], QStringLiteral("SGColumnWidth1=140"));
    EXPECT_EQ(config[38], QStringLiteral("FormSettings_Width=650"));
    const QStringList defaults = DefaultSettingsLines();
    // Rows 9 and 10 are 100 in the defaults but 2 and 0 in the profile text above.
    EXPECT_EQ(defaults[9], QStringLiteral("100"));
    EXPECT_EQ(defaults[10], QStringLiteral("100"));
    EXPECT_EQ(DialogListLines().join(QString()), QStringLiteral("S"));   // only row 24
}

}  // namespace
