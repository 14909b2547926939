/*
 * Pins down which texts count as integers, at 32 and 64 bits, and how the small text helpers treat
 * letter case, file extensions and message directives. The functions under test are called
 * directly, without windows or shared state, so the tests can run in any order. The 32-bit syntax
 * is a parameterized table, while limits that need built-up text or an exception have tests of
 * their own.
 */
#include "base/IntegerSyntax.h"
#include "base/LensoraError.h"
#include "base/TextUtil.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct IntCase {
    const char *text;
    std::optional<std::int32_t> expected;   // nullopt: does not convert
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IntCase. It makes the listing and failures show the text instead of raw bytes.
void PrintTo(const IntCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class IntegerSyntax32 : public testing::TestWithParam<IntCase> {};

TEST_P(IntegerSyntax32, Converts) {
    const IntCase &c = GetParam();
    EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text)), c.expected) << "text: \"" << c.text << "\"";
}

// Leading spaces and tabs are allowed, then one sign, then one prefix; nothing may follow the
// digits, not even a blank. Prefixed numbers may fill all 32 bits and wrap: $F4B88286 is
// 4105732742, less 4294967296 gives -189234554. Decimal ones may not, so 2147483648 fails. Tests
// are named by index because the texts hold characters a test name cannot have.
INSTANTIATE_TEST_SUITE_P(Table, IntegerSyntax32, testing::Values(
    // decimal, signs, blanks
    IntCase{"0", 0}, IntCase{"75", 75}, IntCase{"+75", 75}, IntCase{"-75", -75},
    IntCase{"   12", 12}, IntCase{"\t\t-12", -12}, IntCase{" \t +7", 7},
    IntCase{"007", 7},
    // prefixes
    IntCase{"$1F", 31}, IntCase{"x1f", 31}, IntCase{"X1F", 31}, IntCase{"0x1F", 31},
    IntCase{"0X1f", 31}, IntCase{"%101", 5}, IntCase{"&17", 15}, IntCase{"-$10", -16},
    IntCase{" -%11", -3},
    // 32-bit limits and one past them
    IntCase{"2147483647", 2147483647}, IntCase{"2147483648", std::nullopt},
    IntCase{"-2147483648", INT32_MIN}, IntCase{"-2147483649", std::nullopt},
    IntCase{"$FFFFFFFF", -1}, IntCase{"$100000000", std::nullopt},
    IntCase{"$F4B88286", -189234554}, IntCase{"-189234554", -189234554},
    IntCase{"%11111111111111111111111111111111", -1},
    IntCase{"%111111111111111111111111111111111", std::nullopt},
    IntCase{"&37777777777", -1}, IntCase{"&40000000000", std::nullopt},
    // not integers
    IntCase{"", std::nullopt}, IntCase{" ", std::nullopt}, IntCase{"-", std::nullopt},
    IntCase{"$", std::nullopt}, IntCase{"0x", std::nullopt}, IntCase{"%2", std::nullopt},
    IntCase{"&8", std::nullopt}, IntCase{"12 ", std::nullopt}, IntCase{"12a", std::nullopt},
    IntCase{"abc", std::nullopt}, IntCase{"1.5", std::nullopt}, IntCase{"--1", std::nullopt},
    IntCase{"+-1", std::nullopt}, IntCase{"- 1", std::nullopt}, IntCase{"\n1", std::nullopt},
    IntCase{"$-1", std::nullopt}, IntCase{"1e3", std::nullopt}),
    [](const testing::TestParamInfo<IntCase> &info) { return std::to_string(info.index); });

TEST(IntegerSyntax, TextOf256CharactersNeverConverts) {
    // 254 zeros and a 7 make 255 characters, the longest text that converts. One more zero leaves
    // the value at 7 but makes both widths refuse it, so the limit is on length, not size.
    const QString zeros255 = QString(254, u'0') + u'7';
    EXPECT_EQ(TryStrToInt(zeros255), 7);
    EXPECT_EQ(TryStrToInt(u'0' + zeros255), std::nullopt);
    EXPECT_EQ(TryStrToInt64(u'0' + zeros255), std::nullopt);
}

// The same rules with wider limits: a full 64-bit hexadecimal pattern wraps to -1, and 4294967296,
// too large for 32 bits, converts here.
TEST(IntegerSyntax, SixtyFourBitLimits) {
    EXPECT_EQ(TryStrToInt64(u"9223372036854775807"), INT64_MAX);
    EXPECT_EQ(TryStrToInt64(u"9223372036854775808"), std::nullopt);
    EXPECT_EQ(TryStrToInt64(u"-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(TryStrToInt64(u"-9223372036854775809"), std::nullopt);
    EXPECT_EQ(TryStrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(TryStrToInt64(u"4294967296"), 4294967296LL);
    EXPECT_EQ(TryStrToInt64(u" x10"), 16);
    EXPECT_EQ(TryStrToInt64(u"12x"), std::nullopt);
}

TEST(IntegerSyntax, FailureRaisesTheInvalidIntegerText) {
    EXPECT_EQ(StrToInt(QStringLiteral("$10")), 16);
    try {
        StrToInt(QStringLiteral("abc"));
        // Reached only if StrToInt returns normally; FAIL then leaves the test, so a missing
        // exception cannot pass unnoticed.
        FAIL() << "no error raised";
    } catch (const LensoraError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("\"abc\" is an invalid integer"));
    }
    EXPECT_THROW(StrToInt64(QStringLiteral("")), LensoraError);
}

TEST(TextUtil, LowerCasesAsciiLettersOnly) {
    EXPECT_EQ(AsciiLowerCase(u"-PROFILE=Lab.INI"), QStringLiteral("-profile=lab.ini"));
    // Letters outside ASCII keep their case, so the result does not depend on a locale.
    EXPECT_EQ(AsciiLowerCase(u"ÄÖ Ж É"), QStringLiteral("ÄÖ Ж É"));
}

// Only a dot after the last slash starts an extension: "/a.b/viewer" gets ".ini" appended and its
// folder name stays whole. An extracted extension keeps its dot and case.
TEST(TextUtil, FileExtensions) {
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/opt/lensora/Lensora"), QStringLiteral(".ini")),
              QStringLiteral("/opt/lensora/Lensora.ini"));
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/a.b/viewer.exe"), QStringLiteral(".ini")),
              QStringLiteral("/a.b/viewer.ini"));
    EXPECT_EQ(ChangeFileExt(QStringLiteral("/a.b/viewer"), QStringLiteral(".ini")),
              QStringLiteral("/a.b/viewer.ini"));
    EXPECT_EQ(ExtractFileExt(QStringLiteral("cam_x.JPG")), QStringLiteral(".JPG"));
    EXPECT_EQ(ExtractFileExt(QStringLiteral("dir.d/name")), QString());
}

TEST(TextUtil, FormatsAMessageWithItsOneTextArgument) {
    struct Case {
        const char *format;
        const char *expected;   // with the argument "2.40"
    };
    // Only the first %s takes the argument, and later ones stay as text, as do %d and a lone
    // percent sign. Pairs are read from the left, so in "%%%s" the first two characters become "%"
    // and the rest becomes "2.40".
    const Case cases[] = {
        {"M30: %s | 100%% | second %s | %d", "M30: 2.40 | 100% | second %s | %d"},
        {"Latest Version: \"%s\"", "Latest Version: \"2.40\""},
        {"no directive", "no directive"},
        {"%%s is not one", "%s is not one"},
        {"%%%s", "%2.40"},
        {"50% and a lone % at the end %", "50% and a lone % at the end %"},
        {"%d before %s", "%d before 2.40"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatMessageText(QString::fromUtf8(c.format), QStringLiteral("2.40")).toStdString(), c.expected);
    // The argument is not formatted itself.
    EXPECT_EQ(FormatMessageText(QStringLiteral("[%s] %%"), QStringLiteral("%% %s")).toStdString(), "[%% %s] %");
}

}  // namespace
