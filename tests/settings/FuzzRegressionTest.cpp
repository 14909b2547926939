// Inputs the fuzzers found (fuzz/cell_values_fuzzer) that once broke the
// settings cell texts.

#include "base/LensoraError.h"
#include "settings/CellValues.h"
#include "settings/QStringPrinter.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// What the calculator writes into a cell must open it again. Qt 6.4's own
// number texts do not read back in some locales (bidi marks around the minus
// sign, "x10^" exponents), and the 15-digit text of the largest doubles lies
// beyond the largest double.
TEST(CellValuesFuzzRegression, WrittenNumbersReadBackInEveryLocale) {
    const double largest = std::numeric_limits<double>::max();
    struct Case {
        const char *locale;
        double value;
        const char *written;
    };
    const Case cases[] = {
        {"he_IL", -0.25, "-0.25"},
        {"ar_EG", -0.25, "-0\u066B25"},   // the Arabic decimal separator
        {"ar_EG", 1.5e-52, "1\u066B5e-52"},
        {"fa_IR", 1.5e20, "1\u066B5e+20"},
        {"sv_SE", 1.5e-52, "1,5e-52"},
        {"de_DE", -2.5, "-2,5"},
        {"en_US", largest, "1.7976931348623157e+308"},
        {"en_US", -largest, "-1.7976931348623157e+308"},
        {"en_US", 1.0 / 3, "0.333333333333333"},
    };
    for (const Case &c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        SCOPED_TRACE(c.locale);
        const QString written = FloatToStr(c.value, locale);
        EXPECT_EQ(written, QString::fromUtf8(c.written));
        double read = 0;
        ASSERT_NO_THROW(read = StrToFloat(written, locale)) << written.toStdString();
        EXPECT_EQ(FloatToStr(read, locale), written);
    }
}

TEST(CellValuesFuzzRegression, APointIsNoDecimalSeparatorWhereTheLocaleHasAnother) {
    for (const char *name : {"de_DE", "ar_EG", "sv_SE"}) {
        const QLocale locale(QString::fromLatin1(name));
        EXPECT_THROW(StrToFloat(QStringLiteral("2.5"), locale), LensoraError) << name;
    }
}

}  // namespace
