/*
 * Checks how a shot's file name comes about, from the inside out. Tables first test the plain text
 * replacement, then BuildShotFileName, which joins a ready stamp, a mask and a format number into
 * a name without needing a clock or a window. The fixture tests at the end call ShotFileName,
 * which takes mask and stamp format from the settings rows and the time from the clock, and so
 * need the application's windows. Every test there sets the rows it depends on before the call.
 */
#include "app/AppPaths.h"
#include "app/AppWindows.h"
#include "base/LensoraError.h"
#include "app/ParamAccess.h"
#include "settings/SettingsMain.h"
#include "snapshots/DateTimeStamp.h"
#include "snapshots/ShotNames.h"
#include "support/WindowsFixture.h"

#include <gtest/gtest.h>

#include <QDate>

#include "QStringPrinter.h"

namespace {

TEST(ReplaceAllText, ReplacesEveryOccurrenceOnce) {
    const struct {
        const char *source, *pattern, *replacement, *expected;
    } rows[] = {
        {"a*b*c", "*", "X", "aXbXc"},
        {"**", "*", "", ""},
        {"", "*", "X", ""},
        {"abc", "", "X", "abc"},            // an empty pattern is never found
        {"aaa", "aa", "b", "ba"},           // left to right, no overlaps
        {"abc", "b", "bb", "abbc"},         // the replacement is not searched again
        {"abab", "ab", "*ab*", "*ab**ab*"},
        {"aXa", "x", "y", "aXa"},           // letter case counts
        {"no match", "*", "X", "no match"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(ReplaceAllText(row.source, row.pattern, row.replacement), row.expected)
            << row.source << " / " << row.pattern;
    }
}

// A fixed stamp makes the expected names constant.
constexpr const char *kStamp = "2014_05_06-12_30_45-123";

struct NameCase {
    int format;
    const char *mask;
    const char *executable;
    const char *expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a row's parameter;
// without it the struct would appear as raw bytes.
void PrintTo(const NameCase &row, std::ostream *out) { *out << row.format << " \"" << row.mask << '"'; }

class ShotNameTable : public testing::TestWithParam<NameCase> {};

TEST_P(ShotNameTable, BuildsTheName) {
    const NameCase &row = GetParam();
    EXPECT_EQ(BuildShotFileName(row.format, kStamp, row.mask, row.executable), QString(row.expected));
}

// The format picks the extension: 0 is .bmp, 1 .jpg, 2 .png. It is appended unless the mask
// already ends in one that fits, and letter case counts. So "cam_*.jpg" stays as it is for format
// 1, becomes .jpg.png for format 2, and "cam_*.JPG" becomes .JPG.jpg.
INSTANTIATE_TEST_SUITE_P(Masks, ShotNameTable, testing::Values(
    NameCase{0, "Lensora_*", "/opt/x/Lensora", "Lensora_2014_05_06-12_30_45-123.bmp"},
    NameCase{0, "*_*", "/opt/x/Lensora", "2014_05_06-12_30_45-123_2014_05_06-12_30_45-123.bmp"},
    NameCase{1, "cam_*.jpg", "", "cam_2014_05_06-12_30_45-123.jpg"},
    NameCase{2, "cam_*.jpg", "", "cam_2014_05_06-12_30_45-123.jpg.png"},
    NameCase{1, "cam_*.jpeg", "", "cam_2014_05_06-12_30_45-123.jpeg"},
    NameCase{1, "cam_*.JPG", "", "cam_2014_05_06-12_30_45-123.JPG.jpg"},
    NameCase{0, "*.BMP", "", "2014_05_06-12_30_45-123.BMP.bmp"},
    NameCase{2, "/tmp/shots/*.png", "", "/tmp/shots/2014_05_06-12_30_45-123.png"},
    NameCase{2, "/tmp/shots.d/*", "", "/tmp/shots.d/2014_05_06-12_30_45-123.png"},
    NameCase{7, "x_*", "", "x_2014_05_06-12_30_45-123.bmp"},     // outside 0..2: BMP
    NameCase{-1, "x_*.jpg", "", "x_2014_05_06-12_30_45-123.jpg.bmp"}));

// Without "*" the shot goes beside the executable and bears its name.
INSTANTIATE_TEST_SUITE_P(NoStar, ShotNameTable, testing::Values(
    NameCase{2, "shot.png", "/opt/tools/viewer.bin", "/opt/tools/viewer_2014_05_06-12_30_45-123.png"},
    NameCase{0, "", "/opt/tools/Lensora", "/opt/tools/Lensora_2014_05_06-12_30_45-123.bmp"},
    NameCase{1, "x", "/opt/my.tools/viewer", "/opt/my.tools/viewer_2014_05_06-12_30_45-123.jpg"}));

// ShotFileName reads rows 18 and 19 at the moment of the call.
class ShotFileNameTest : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        // Puts the default settings into the value column first, so no test depends on what
        // another left there.
        FormSettings->FillValueColumn(FormSettings->DefaultSettings);
    }
};

TEST_F(ShotFileNameTest, UsesRows18And19AndTheClock) {
    // Text in quotes is copied literally into the stamp, which takes the clock out of the expected
    // names.
    SetParamText(Row::DateTimeFormat, "'fixed'");
    SetParamText(Row::FileMask, "/tmp/cams/cam_*");
    EXPECT_EQ(ShotFileName(2), "/tmp/cams/cam_fixed.png");

    SetParamText(Row::FileMask, "");   // blank: the default mask
    EXPECT_EQ(ShotFileName(0), "Lensora_fixed.bmp");

    // A mask without "*" is dropped altogether: "plain" does not appear in the name.
    SetParamText(Row::FileMask, "plain");
    EXPECT_EQ(ShotFileName(1), ExecutablePath() + "_fixed.jpg");

    SetParamText(Row::FileMask, "*");
    SetParamText(Row::DateTimeFormat, "yyyy");
    // The year is read on both sides of the call, so the test also holds when the year changes in
    // between.
    const int yearBefore = QDate::currentDate().year();
    const QString name = ShotFileName(0);
    const int yearAfter = QDate::currentDate().year();
    EXPECT_TRUE(name == QString::number(yearBefore) + ".bmp" || name == QString::number(yearAfter) + ".bmp")
        << name.toStdString();
}

// A stamp's "/" (and NUL) would make folders of the name: they become "-";
// the mask's own folders stay.
TEST_F(ShotFileNameTest, StampCharactersThatNoFileNameHoldsBecomeDashes) {
    SetParamText(Row::DateTimeFormat, "'2026/12/14'");
    SetParamText(Row::FileMask, "/tmp/cams/cam_*");
    EXPECT_EQ(ShotFileName(2), "/tmp/cams/cam_2026-12-14.png");

    const QDateTime when(QDate(2026, 12, 14), QTime(18, 30, 0));
    const QString usDate = FormatStamp("DDDDD", when, StampLocaleFrom(QLocale(QLocale::English, QLocale::UnitedStates)));
    // Without a slash in the stamp, the comparison below would pass even if nothing were replaced.
    ASSERT_TRUE(usDate.contains(u'/')) << usDate.toStdString();
    QString expected = usDate;
    expected.replace(u'/', u'-');
    EXPECT_EQ(BuildShotFileName(0, usDate, "dir/shot_*", "/x/lensora"), "dir/shot_" + expected + ".bmp");
    // Joined from pieces because a C string literal would end at the NUL.
    EXPECT_EQ(BuildShotFileName(0, QString("a") + QChar(0) + "b", "*", "/x/lensora"), "a-b.bmp");
}

TEST_F(ShotFileNameTest, RaisesForAnIllegalFormat) {
    // The bare "A" is what is illegal here. The error has to reach the caller instead of a name
    // being made from part of the format.
    SetParamText(Row::DateTimeFormat, "YYYY A");
    EXPECT_THROW(ShotFileName(0), LensoraError);
}

}  // namespace
