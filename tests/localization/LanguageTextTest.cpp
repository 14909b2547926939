// Cutting sections, normalising separator lines, reading language files and
// building the dump's bytes.

#include "base/LensoraError.h"
#include "localization/LanguageText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Checks the language text functions on literal lists and bytes, so expected results sit beside
// their input. Three tables cover section cutting, separator clean-up and line splitting; the
// remaining tests cover damaged encodings, files in a temporary folder and the written bytes.
// Splitting and dumping are also run back to back: text with CRLF endings and no opening
// byte-order mark must come back byte for byte. The separator constant is two backslashes, a run
// of equals signs and two backslashes once the escapes are read.
const QString kSep = QStringLiteral("\\\\==================\\\\");
const QString kBom = QStringLiteral("\uFEFF");

// Decodes as UTF-8, so a literal may spell characters as bytes: "\xc3\xa9\xd0\x96" becomes a line
// of two characters.
QStringList Lines(std::initializer_list<const char *> texts) {
    QStringList lines;
    for (const char *t : texts) lines << QString::fromUtf8(t);
    return lines;
}

// ---- ExtractSection ------------------------------------------------------

struct SectionCase {
    const char *name;
    QStringList lines;
    int n;
    QStringList expected;
};

// The case's name names the test (not the bytes of the struct).
void PrintTo(const SectionCase &c, std::ostream *out) { *out << c.name; }

class ExtractSectionCases : public testing::TestWithParam<SectionCase> {};

// The first line of the list is itself the boundary, whatever it says, and sections count from 1.
// For X, 1, X, 2, section 1 is "1" and section 2 is "2", although no boundary closes it. A missing
// section and an empty one both give an empty list, so the result alone cannot tell them apart.
TEST_P(ExtractSectionCases, CutsAtLinesEqualToTheFirst) {
    const SectionCase &c = GetParam();
    EXPECT_EQ(ExtractSection(c.lines, c.n), c.expected) << c.name;
}

// Instances are named by index because GoogleTest allows no blanks or punctuation in a parameter
// name; PrintTo and the failure message supply the readable name.
INSTANTIATE_TEST_SUITE_P(Table, ExtractSectionCases, testing::Values(
    SectionCase{"open last section, 1", Lines({"X", "1", "X", "2"}), 1, Lines({"1"})},
    SectionCase{"open last section, 2", Lines({"X", "1", "X", "2"}), 2, Lines({"2"})},
    SectionCase{"beyond the last section", Lines({"X", "1", "X", "2"}), 3, {}},
    SectionCase{"n = 0", Lines({"X", "1", "X", "2"}), 0, {}},
    SectionCase{"n < 0", Lines({"X", "1", "X", "2"}), -1, {}},
    SectionCase{"empty list", {}, 1, {}},
    SectionCase{"only the boundary", Lines({"X"}), 1, {}},
    SectionCase{"closed empty section", Lines({"X", "1", "X"}), 2, {}},
    SectionCase{"empty section between", Lines({"X", "X", "1", "X"}), 2, Lines({"1"})},
    SectionCase{"first line A is the boundary, separator is text",
                QStringList{"A", "a", kSep, "A", "b"}, 1, QStringList{"a", kSep}},
    SectionCase{"first line A, section 2", QStringList{"A", "a", kSep, "A", "b"}, 2,
                QStringList{"b"}},
    SectionCase{"exact match: trailing blank is no boundary", Lines({"X", "X ", "1", "x"}), 1,
                Lines({"X ", "1", "x"})},
    SectionCase{"empty lines are kept", Lines({"X", "", "1", "", "X"}), 1,
                Lines({"", "1", ""})},
    SectionCase{"separator with a BOM is no boundary", QStringList{kSep, "1", kBom + kSep, "2"}, 1,
                QStringList{"1", kBom + kSep, "2"}}),
    [](const testing::TestParamInfo<SectionCase> &info) { return std::to_string(info.index); });

// ---- NormalizeSeparatorLines ---------------------------------------------

struct NormalizeCase {
    const char *name;
    QStringList lines;
    QStringList expected;
};

void PrintTo(const NormalizeCase &c, std::ostream *out) { *out << c.name; }

class NormalizeCases : public testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeCases, ReducesLinesHoldingTheSeparator) {
    const NormalizeCase &c = GetParam();
    // The function edits the list in place, so it works on a copy and the untouched parameter
    // remains for the size check.
    QStringList lines = c.lines;
    NormalizeSeparatorLines(lines, kSeparatorLine);
    EXPECT_EQ(lines, c.expected) << c.name;
    // Lines are rewritten but neither added nor dropped, as the length of a language text decides
    // whether it is accepted.
    EXPECT_EQ(lines.size(), c.lines.size()) << c.name;
}

// A line counts if it contains the separator anywhere, and the text around it is lost: x,
// separator, y on one line becomes the bare separator, and two separators on one line become one.
// A line with one equals sign or one backslash too few stays as it is.
INSTANTIATE_TEST_SUITE_P(Table, NormalizeCases, testing::Values(
    NormalizeCase{"trailing blank", QStringList{kSep + " ", "a"}, QStringList{kSep, "a"}},
    NormalizeCase{"BOM before", QStringList{kBom + kSep, "a", kSep}, QStringList{kSep, "a", kSep}},
    NormalizeCase{"equal line unchanged", QStringList{kSep, "", kSep}, QStringList{kSep, "", kSep}},
    NormalizeCase{"inside other text", QStringList{"x" + kSep + "y", kSep + kSep},
                  QStringList{kSep, kSep}},
    NormalizeCase{"near misses stay", QStringList{"\\\\=================\\\\", "\\==================\\", ""},
                  QStringList{"\\\\=================\\\\", "\\==================\\", ""}},
    NormalizeCase{"empty list", {}, {}}),
    [](const testing::TestParamInfo<NormalizeCase> &info) { return std::to_string(info.index); });

TEST(NormalizeSeparatorLines, UsesTheSeparatorItIsGiven) {
    QStringList lines{"xAx", "A", "B"};
    NormalizeSeparatorLines(lines, u"A");
    EXPECT_EQ(lines, (QStringList{"A", "A", "B"}));
}

// ---- SplitLanguageLines --------------------------------------------------

struct SplitCase {
    QByteArray bytes;
    QStringList expected;
};

// Named by its bytes, percent-encoded: "a%0D%0Ab".
void PrintTo(const SplitCase &c, std::ostream *out) {
    *out << (c.bytes.isEmpty() ? std::string("nothing") : c.bytes.toPercentEncoding().toStdString());
}

class SplitCases : public testing::TestWithParam<SplitCase> {};

// CR, LF and CRLF each end a line, and CRLF counts once. In "a\r\r\nb" the first CR ends "a" and
// the CRLF after it ends an empty line, while "\n\r" is two breaks. A break at the very end closes
// the last line without opening another, so "a\n" is one line and "\n" is one empty line.
TEST_P(SplitCases, SplitsAtEveryKindOfBreak) {
    const SplitCase &c = GetParam();
    EXPECT_EQ(SplitLanguageLines(c.bytes), c.expected) << c.bytes.toPercentEncoding().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, SplitCases, testing::Values(
    SplitCase{"", {}},
    SplitCase{"a", Lines({"a"})},
    SplitCase{"a\n", Lines({"a"})},
    SplitCase{"a\r\n", Lines({"a"})},
    SplitCase{"a\r", Lines({"a"})},
    SplitCase{"\n", Lines({""})},
    SplitCase{"\r\n\r\n", Lines({"", ""})},
    SplitCase{"a\n\nb", Lines({"a", "", "b"})},
    SplitCase{"a\r\nb\nc\rd", Lines({"a", "b", "c", "d"})},
    SplitCase{"a\r\r\nb", Lines({"a", "", "b"})},
    SplitCase{"a\n\rb", Lines({"a", "", "b"})},
    SplitCase{"a\r\n\r\n", Lines({"a", ""})},
    SplitCase{"\xc3\xa9t\xc3\xa9\r\n\xd0\x96", QStringList{u"été"_qs, u"Ж"_qs}},
    // Only the mark that opens the file is an encoding signature.
    SplitCase{"\xef\xbb\xbfX\nY", QStringList{"X", "Y"}},
    SplitCase{"X\n\xef\xbb\xbfY", QStringList{"X", kBom + "Y"}}));

// The byte c3 announces a second byte, but a line break follows. The decoder must not swallow that
// break, or the second and third lines would merge.
TEST(SplitLanguageLines, InvalidUtf8KeepsTheLines) {
    const QStringList lines = SplitLanguageLines(QByteArray("a\xff\xfe\nb\xc3\r\nc"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(u'a'));
    EXPECT_TRUE(lines[1].startsWith(u'b'));
    EXPECT_EQ(lines[2], u"c");
}

TEST(SplitLanguageLines, BytesThatAreNoUtf8ComeBackUnchanged) {
    struct Case {
        const char *name;
        QByteArray line;
        // Counts just the bytes outside valid sequences: in e2 82 z the first two are kept and z
        // decodes normally, giving 2. Zero marks a line that is valid UTF-8 throughout.
        int keptBytes;   // shown as U+FFFD each
    };
    const Case cases[] = {
        {"Windows-1251", "\xd1\xf2\xe0\xf0\xf2", 5},
        {"stray continuation byte", "a\x80z", 1},
        {"sequence cut by the line end", "a\xc3", 1},
        {"sequence cut by a letter", "\xe2\x82z", 2},
        {"overlong form", "\xc0\xaf", 2},
        {"encoded surrogate", "\xed\xa0\x80", 3},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", 4},
        {"valid four bytes beside a bad one", "\xf0\x9f\x98\x80\xff", 1},
        {"byte-order mark inside the line", "x\xef\xbb\xbf", 0},
        {"valid text", "\xc3\xa9t\xc3\xa9 \xd0\x96", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Neighbours on both sides show whether a bad line disturbs the breaks around it, and keep
        // the byte-order mark case away from the start of the file. The breaks are CRLF because
        // the dump writes no other kind.
        const QByteArray bytes = "first\r\n" + c.line + "\r\nlast\r\n";
        const QStringList lines = SplitLanguageLines(bytes);
        ASSERT_EQ(lines.size(), 3);
        // Storing U+FFFD in the line would fail here, since it would be written as ef bf bd
        // instead of the original byte. Replacement characters therefore appear only in the
        // display form below.
        EXPECT_EQ(LanguageDumpBytes(lines), bytes);
        const QString shown = LanguageLineForDisplay(lines[1]);
        EXPECT_EQ(shown.count(QChar::ReplacementCharacter), c.keptBytes);
        if (c.keptBytes == 0) {
            EXPECT_EQ(shown, QString::fromUtf8(c.line));
        }
    }
}

// ---- Files and dump bytes ------------------------------------------------

class LanguageFile : public testing::Test {
protected:
    // The file is closed, and so flushed, when the local QFile goes out of scope, before the
    // caller reads the returned path.
    QString write(const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(LanguageFile, ReadsAFileWithAByteOrderMark) {
    const QStringList french = BuiltInLanguageText(u"Fre");
    ASSERT_EQ(french.size(), kLanguageTextLineCount);
    const QString path = write("French with BOM", "\xef\xbb\xbf" + LanguageDumpBytes(french));

    QStringList lines = ReadLanguageFile(path);
    ASSERT_EQ(lines.size(), kLanguageTextLineCount);
    // Lets the comparison hold whether or not reading has already removed the mark from the first
    // separator line.
    NormalizeSeparatorLines(lines, kSeparatorLine);
    EXPECT_EQ(lines, french);
}

TEST_F(LanguageFile, RefusesAFileOverTheSizeLimitUnread) {
    QByteArray fits(kMaxLanguageFileBytes, 'a');
    // Every second byte becomes a break, so two bytes make one line: "a\na\n" is 4 bytes and 2
    // lines. The expected count needs an even limit, as an odd one would leave a final "a" as an
    // extra line.
    for (qsizetype i = 1; i < fits.size(); i += 2) fits[i] = '\n';
    EXPECT_EQ(ReadLanguageFile(write("fits", fits)).size(), kMaxLanguageFileBytes / 2);
    // One byte over the limit yields an empty list, not an exception, unlike the unreadable paths
    // in the next test.
    EXPECT_TRUE(ReadLanguageFile(write("too large", fits + "\n")).isEmpty());
}

TEST_F(LanguageFile, AFileThatCannotBeReadNamesItself) {
    const QString folder = dir.filePath("a folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString &path : {folder, dir.filePath("missing")}) {
        try {
            ReadLanguageFile(path);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const LensoraError &e) {
            EXPECT_TRUE(e.text().contains(path)) << e.text().toStdString();
            // The message must exceed the path by more than 12 characters, so the path with a word
            // or two around it is not enough.
            EXPECT_GT(e.text().size(), path.size() + 12) << "no reason: " << e.text().toStdString();
        }
    }
}

// CRLF ends lines rather than separating them: three lines give three breaks, the last one
// included, and an empty list gives no bytes at all.
TEST(LanguageDumpBytes, EndsEveryLineWithCrLfInUtf8) {
    EXPECT_EQ(LanguageDumpBytes({}), QByteArray());
    EXPECT_EQ(LanguageDumpBytes(Lines({"a", "", "\xc3\xa9\xd0\x96"})),
              QByteArray("a\r\n\r\n\xc3\xa9\xd0\x96\r\n"));

    const QStringList russian = BuiltInLanguageText(u"Rus");
    const QByteArray bytes = LanguageDumpBytes(russian);
    EXPECT_TRUE(bytes.startsWith("\\\\==")) << "no byte-order mark";
    EXPECT_TRUE(bytes.endsWith("\\\\\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), kLanguageTextLineCount);
    EXPECT_EQ(SplitLanguageLines(bytes), russian);
}

}  // namespace
