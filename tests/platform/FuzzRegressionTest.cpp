// Inputs the fuzzers found (fuzz/ini_fuzzer) that once broke the INI code.

#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A file that begins with several byte-order marks: read, written and read
// again, it must keep its first section. It used to lose one mark per read and
// write one back, so the first line became a section only after a save, and
// that stale section then won over the one the save had added.
TEST(IniFuzzRegression, LeadingByteOrderMarksDoNotChangeTheFirstLineOnASave) {
    for (const char *marks : {"\xEF\xBB\xBF", "\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF"}) {
        SCOPED_TRACE(std::strlen(marks) / 3);
        const IniFile first = IniFile::Parse(QByteArray(marks) + "[TApplication.fMain]\r\nfMain_Width=100\r\n");
        EXPECT_EQ(first.Sections(), QStringList{QStringLiteral("TApplication.fMain")});
        EXPECT_EQ(first.Value(QStringLiteral("TApplication.fMain"), QStringLiteral("fMain_Width")), QStringLiteral("100"));

        IniFile saved = first;
        saved.SetValue(QStringLiteral("TApplication.fMain"), QStringLiteral("fMain_Width"), QStringLiteral("500"));
        const IniFile reread = IniFile::Parse(saved.Serialize());
        EXPECT_EQ(reread.Sections(), QStringList{QStringLiteral("TApplication.fMain")});
        EXPECT_EQ(reread.Value(QStringLiteral("TApplication.fMain"), QStringLiteral("fMain_Width")), QStringLiteral("500"));
    }
}

}  // namespace
