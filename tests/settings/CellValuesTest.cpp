/*
 * Pins down how a settings cell's text becomes a colour or a floating-point number and how such
 * values are written back. The colour tests separate three questions: whether the characters are
 * hexadecimal, whether the text as a whole is a colour, and what colour comes out even when it is
 * not. The number tests pass their locale explicitly, so the results do not hang on the machine's
 * default. Unreadable numbers are expected as a LensoraError, whereas unreadable colours still
 * yield a value.
 */
#include "QStringPrinter.h"
#include "base/LensoraError.h"
#include "settings/CellValues.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorText, RecognisesSixHexDigitsAfterTrimming) {
    struct Case {
        const char *text;
        bool holds;
        QRgb colour;   // of ColorFromText, whatever `holds` says
    };
    const Case cases[] = {
        {"FF8000", true, qRgb(0xFF, 0x80, 0x00)},
        {" ff8000 ", true, qRgb(0xFF, 0x80, 0x00)},
        {"8080ff", true, qRgb(0x80, 0x80, 0xFF)},
        {"100000", true, qRgb(0x10, 0x00, 0x00)},   // six decimal digits are hexadecimal too
        {"FF800", false, qRgb(0xFF, 0x80, 0x00)},   // the missing half pair counts as 0
        {"FF80001", false, qRgb(0xFF, 0x80, 0x00)},
        {"FG8000", false, qRgb(0x00, 0x80, 0x00)},  // a pair that is not hexadecimal counts as 0
        {"", false, qRgb(0, 0, 0)},
        {"      ", false, qRgb(0, 0, 0)},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(HoldsColorText(text), c.holds) << c.text;
        // Runs for the rejected texts too, so ColorFromText may not throw on them: FF80001 gives
        // FF8000, with the seventh digit ignored.
        EXPECT_EQ(ColorFromText(text).rgb(), c.colour) << c.text;
    }
}

TEST(ColorText, IsColorTextLooksOnlyAtTheCharacters) {
    // The empty text has no wrong character and passes here, though HoldsColorText refuses it; the
    // length has to be checked separately.
    EXPECT_TRUE(IsColorText(QString()));
    EXPECT_TRUE(IsColorText(QStringLiteral("abcDEF0123456789")));
    EXPECT_FALSE(IsColorText(QStringLiteral(" FF8000")));
    EXPECT_FALSE(IsColorText(QStringLiteral("FF80g0")));
}

TEST(ColorText, WritesSixUpperCaseDigitsInRgbOrder) {
    EXPECT_EQ(ColorToText(QColor(0xFF, 0x80, 0x00)), QStringLiteral("FF8000"));
    EXPECT_EQ(ColorToText(QColor(0x0a, 0xbc, 0x01)), QStringLiteral("0ABC01"));
    // Hue 0 at full saturation and value is pure red, so the writer must go through the RGB parts
    // whatever model the colour was built in.
    EXPECT_EQ(ColorToText(QColor::fromHsv(0, 255, 255)), QStringLiteral("FF0000"));
    EXPECT_EQ(ColorToText(ColorFromText(QStringLiteral(" c0dcc0 "))), QStringLiteral("C0DCC0"));
}

TEST(FloatText, ReadsAndWritesInTheLocalesNotation) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("2.5"), english), 2.5);
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("2,5"), german), 2.5);
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral(" -1e3 "), english), -1000);
    // Fifteen significant digits are written, with no padding zeros for shorter values such as
    // 2.5.
    EXPECT_EQ(FloatToStr(1.0 / 3, english), QStringLiteral("0.333333333333333"));
    EXPECT_EQ(FloatToStr(2.5, german), QStringLiteral("2,5"));
    EXPECT_EQ(FloatToStr(1234567, english), QStringLiteral("1234567"));   // no group separator
    EXPECT_EQ(FloatToStr(100, english), QStringLiteral("100"));
}

TEST(FloatText, TextThatIsNoNumberRaisesTheFloatError) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    struct Case {
        const char *text;
        const QLocale *locale;
    };
    // Group separators are refused: 1,000 fails in English, and 2.5 fails in German, where the
    // point groups thousands.
    const Case cases[] = {
        {"", &english}, {"abc", &english}, {"1,000", &english}, {"2.5", &german}, {"12x", &english},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        try {
            StrToFloat(text, *c.locale);
            // Reached only if nothing was thrown; an exception of another type passes the catch
            // below and fails the test.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const LensoraError &e) {
            EXPECT_EQ(e.text(), QStringLiteral("\"%1\" is an invalid float").arg(text));
        }
    }
}

}  // namespace
