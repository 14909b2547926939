// The three built-in language texts: their shape, and English agreeing with
// the program's own message and label tables.

#include "app/ParameterRows.h"
#include "localization/LanguageText.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Checks the texts that BuiltInLanguageText returns for Eng, Fre and Rus, without any window or
// file. The BuiltInText cases run once per code and cut the text into five sections with
// ExtractSection; the plain BuiltInTexts cases compare languages with each other or with the
// program's tables. Section and line numbers count from 1, list indexes from 0. Sizes are asserted
// before fixed indexes are used, so a text of the wrong shape ends the case instead of reading
// past a list.
const QString kSeparator = QStringLiteral("\\\\==================\\\\");

// The 1-based lines of each section that are empty in every built-in text.
const std::set<int> kEmptyLines[] = {
    {},                          // section 1: messages
    {17, 18, 21, 22, 23, 24},    // section 2: labels of rows 16, 17, 20..23
    {2, 3, 4, 63},               // section 3: panel, label, the two menu roots
    {5},                         // section 4: the menu root
    {1, 2},                      // section 5
};
// Together 141 lines; with the six separators that makes the 147 lines of a language text.
constexpr int kSectionSizes[] = {32, 26, 63, 16, 4};

class BuiltInText : public testing::TestWithParam<const char *> {
protected:
    QStringList text() const { return BuiltInLanguageText(QString::fromLatin1(GetParam())); }
};

TEST_P(BuiltInText, HasTheSectionsOfALanguageText) {
    const QStringList lines = text();
    // Ends the case on a wrong size, since first() and last() below need a list that is not empty.
    ASSERT_EQ(lines.size(), kLanguageTextLineCount);
    EXPECT_EQ(kSeparatorLine.size(), 22);
    EXPECT_EQ(kSeparatorLine, kSeparator);
    EXPECT_EQ(lines.first(), kSeparator);
    EXPECT_EQ(lines.last(), kSeparator);
    // One separator stands before each of the five sections and one closes the text.
    EXPECT_EQ(lines.count(kSeparator), 6);

    for (int s = 1; s <= 5; ++s) {
        const QStringList section = ExtractSection(lines, s);
        ASSERT_EQ(section.size(), kSectionSizes[s - 1]) << "section " << s;
        for (int line = 1; line <= section.size(); ++line) {
            const QString &text = section[line - 1];
            const bool wantEmpty = kEmptyLines[s - 1].count(line) > 0;
            EXPECT_EQ(text.isEmpty(), wantEmpty) << "section " << s << " line " << line;
            // Stray blanks would show in the menus and spoil the dump's diff.
            EXPECT_EQ(text, text.trimmed()) << "section " << s << " line " << line;
        }
    }
    // The sixth separator is the last line, so nothing can follow it as a further section.
    EXPECT_TRUE(ExtractSection(lines, 6).isEmpty());

    // No line carries the separator inside it, so loading never changes them.
    QStringList normalized = lines;
    NormalizeSeparatorLines(normalized, kSeparatorLine);
    EXPECT_EQ(normalized, lines);
}

TEST_P(BuiltInText, KeepsTheCaptionsThatAreNotTranslated) {
    const QStringList lines = text();
    const QStringList labels = ExtractSection(lines, 2);
    const QStringList main = ExtractSection(lines, 3);
    const QStringList settings = ExtractSection(lines, 4);
    const QStringList closing = ExtractSection(lines, 5);
    ASSERT_EQ(main.size(), 63);
    ASSERT_EQ(settings.size(), 16);
    ASSERT_EQ(labels.size(), 26);
    ASSERT_EQ(closing.size(), 4);

    EXPECT_EQ(labels.last(), u"ID");
    // Line numbers of section 3 with their captions: {8, "-"} is checked at main[7].
    const std::pair<int, const char *> kept[] = {
        {8, "-"},   {11, "-"},  {22, "0"},    {23, "50"},  {24, "100"}, {25, "150"},
        {26, "200"}, {27, "300"}, {28, "+10"}, {29, "-10"}, {30, "+100"}, {31, "-100"},
        {41, "1"},   {49, "-"},
    };
    for (const auto &[line, caption] : kept)
        EXPECT_EQ(main[line - 1], QLatin1String(caption)) << "section 3 line " << line;
    EXPECT_EQ(settings[12], u"-");
    EXPECT_TRUE(main[0].startsWith(u"Lensora ")) << main[0].toStdString();
    EXPECT_TRUE(main[0].endsWith(u" www.brightmoor.example")) << main[0].toStdString();
    // Section 5 repeats the window title, so a change to one has to be made in the other.
    EXPECT_EQ(closing[2], main[0]);
    EXPECT_TRUE(closing[3].contains(u"Brightmoor")) << closing[3].toStdString();
    EXPECT_TRUE(closing[3].contains(u"www.brightmoor.example")) << closing[3].toStdString();
}

TEST_P(BuiltInText, MessagesKeepThePlaceholdersOfEnglish) {
    const QStringList messages = ExtractSection(text(), 1);
    ASSERT_EQ(messages.size(), kMessageCount);
    for (int m = 0; m < kMessageCount; ++m) {
        const QString english = QString::fromUtf8(kEnglishMessages[m]);
        // Two counts are needed: "%d" in place of "%s" changes the first, and a stray "%" changes
        // only the second.
        EXPECT_EQ(messages[m].count(u"%s"), english.count(u"%s")) << "message " << m + 1;
        EXPECT_EQ(messages[m].count(u'%'), english.count(u'%')) << "message " << m + 1;
    }
    // The update check shows the version between two double quotes.
    EXPECT_EQ(messages[29].count(u'"'), 2);
    // With exactly two quotes in the message, this proves that they are the ones around the
    // placeholder.
    EXPECT_TRUE(messages[29].contains(u"\"%s\"")) << messages[29].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, BuiltInText, testing::Values("Eng", "Fre", "Rus"));

TEST(BuiltInTexts, EnglishSectionsOneAndTwoAreTheProgramsTables) {
    const QStringList english = BuiltInLanguageText(u"Eng");
    const QStringList messages = ExtractSection(english, 1);
    ASSERT_EQ(messages.size(), kMessageCount);
    for (int m = 0; m < kMessageCount; ++m)
        EXPECT_EQ(messages[m], QString::fromUtf8(kEnglishMessages[m])) << "message " << m + 1;

    const QStringList labels = ExtractSection(english, 2);
    ASSERT_EQ(labels.size(), kParameterRowCount);
    const std::set<int> unlabelled = {16, 17, 20, 21, 22, 23};
    for (int row = 0; row < kParameterRowCount; ++row) {
        // For these rows the text must be empty, whatever label the table holds.
        const QString expected =
            unlabelled.count(row) ? QString() : QString::fromUtf8(kParameterRows[row].label);
        EXPECT_EQ(labels[row], expected) << "row " << row;
    }
}

TEST(BuiltInTexts, TranslationsDifferWhereTheyMust) {
    const QStringList english = ExtractSection(BuiltInLanguageText(u"Eng"), 3);
    const QStringList french = ExtractSection(BuiltInLanguageText(u"Fre"), 3);
    const QStringList russian = ExtractSection(BuiltInLanguageText(u"Rus"), 3);
    ASSERT_EQ(english.size(), 63);
    ASSERT_EQ(french.size(), 63);
    ASSERT_EQ(russian.size(), 63);

    EXPECT_EQ(english[52], u"Scale");
    EXPECT_EQ(russian[52], u"acScale");

    // A line left in English by mistake: the words of the menus must change.
    for (const int line : {7, 12, 13, 14, 43, 50}) {
        EXPECT_NE(french[line - 1], english[line - 1]) << "French section 3 line " << line;
        EXPECT_NE(russian[line - 1], english[line - 1]) << "Russian section 3 line " << line;
    }
    // The loop compares each translation only with English, so one text returned for both codes
    // would pass it.
    EXPECT_NE(BuiltInLanguageText(u"Fre"), BuiltInLanguageText(u"Rus"));
}

TEST(BuiltInTexts, OnlyTheExactCodesHaveAText) {
    // Covers wrong case, blanks on either side, an empty code, an unknown one, a shortened one, a
    // longer word and a file name.
    for (const char *code : {"eng", "ENG", "Eng ", " Eng", "", "Ger", "Fr", "Russian", "Eng.lng"})
        EXPECT_TRUE(BuiltInLanguageText(QString::fromLatin1(code)).isEmpty()) << '"' << code << '"';
}

}  // namespace
