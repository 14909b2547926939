// The one-pass reads and writes of the INI code that large profiles need:
// Values() and SetValues() give exactly what Value() and SetValue() key by key
// give, on files with the quirks the format allows.

#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<QString, QString>>;

// Each line is a case to get right: a comment before the first section, spaces around a key and in
// its value, a key repeated in other case, a line without "=", a blank line, a section with no
// blank line after it, and [A] opened a second time as [a].
const QByteArray kFile = "; kept\r\n"
                         "[A]\r\n"
                         "  Odd = spacing \r\n"
                         "x=1\r\n"
                         "X=shadowed\r\n"
                         "junk line\r\n"
                         "\r\n"
                         "[B]\r\n"
                         "y=2\r\n"
                         "[a]\r\n"
                         "late=not read\r\n";

TEST(IniBatch, ValuesGiveWhatValueGivesKeyByKey) {
    const IniFile ini = IniFile::Parse(kFile);
    // "x" is asked for twice and again as "X", so the answers must follow the positions in this
    // list; a map by key would not do. "y" stands only under [B].
    const QStringList keys = {QStringLiteral("x"),    QStringLiteral("ODD"),  QStringLiteral("missing"),
                              QStringLiteral("late"), QStringLiteral("X"),    QStringLiteral("y"),
                              QStringLiteral("x")};
    // "b" spells [B] in the other case, and "none" has no header in the file.
    for (const QString &section : {QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("none")}) {
        SCOPED_TRACE(section.toStdString());
        const std::vector<std::optional<QString>> values = ini.Values(section, keys);
        // One answer per key, missing and repeated ones included. This has to stop the test, since
        // the loop below indexes by key position.
        ASSERT_EQ(values.size(), static_cast<size_t>(keys.size()));
        for (qsizetype k = 0; k < keys.size(); ++k)
            EXPECT_EQ(values[static_cast<size_t>(k)], ini.Value(section, keys[k])) << keys[k].toStdString();
    }
    // The loop above would also pass if both functions erred alike, so two results are checked
    // against literals.
    EXPECT_EQ(ini.Values(QStringLiteral("A"), keys)[0], QStringLiteral("1"));   // the first one counts
    // "ODD" finds "  Odd = spacing ": case and the spaces around the key don't count, while those
    // after "=" belong to the value.
    EXPECT_EQ(ini.Values(QStringLiteral("A"), keys)[1], QStringLiteral(" spacing "));
}

TEST(IniBatch, SetValuesWritesWhatSetValueWritesPairByPair) {
    struct Case {
        const char *name;
        QString section;
        Entries entries;
    };
    // In the third case n, x, N, X name two keys twice if case is ignored, so the batch has to
    // take account of a key it has itself just added.
    const Case cases[] = {
        {"existing keys, any case", QStringLiteral("a"),
         {{QStringLiteral("X"), QStringLiteral("10")}, {QStringLiteral("odd"), QStringLiteral("o")}}},
        {"new keys after the last non-blank line", QStringLiteral("A"),
         {{QStringLiteral("z"), QStringLiteral("3")}, {QStringLiteral("w"), QStringLiteral("4")}}},
        {"a key twice, new and old", QStringLiteral("A"),
         {{QStringLiteral("n"), QStringLiteral("1")}, {QStringLiteral("x"), QStringLiteral("5")},
          {QStringLiteral("N"), QStringLiteral("2")}, {QStringLiteral("X"), QStringLiteral("6")}}},
        {"a section without blank line before the next", QStringLiteral("B"),
         {{QStringLiteral("y"), QStringLiteral("20")}, {QStringLiteral("v"), QStringLiteral("7")}}},
        {"a new section", QStringLiteral("C"),
         {{QStringLiteral("c1"), QStringLiteral("1")}, {QStringLiteral("c2"), QStringLiteral("2")},
          {QStringLiteral("C1"), QStringLiteral("3")}}},
        {"nothing", QStringLiteral("A"), {}},
    };
    // In the empty file every section is new; the last file ends without a line break.
    for (const QByteArray &file : {kFile, QByteArray(), QByteArray("[A]\r\nx=1")}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(file.toStdString());
            // Both copies are parsed anew for each case, as the setters change them.
            IniFile batch = IniFile::Parse(file);
            IniFile oneByOne = IniFile::Parse(file);
            batch.SetValues(c.section, c.entries);
            for (const auto &[key, value] : c.entries) oneByOne.SetValue(c.section, key, value);
            // Comparing the bytes also checks line order, key spelling and line ends. With no
            // entries the loop above does nothing, so the batch must not even add an [A] header to
            // the empty file.
            EXPECT_EQ(batch.Serialize(), oneByOne.Serialize());
        }
    }
    // Spelled out once, so that both cannot be wrong alike.
    IniFile ini = IniFile::Parse(kFile);
    ini.SetValues(QStringLiteral("A"), {{QStringLiteral("x"), QStringLiteral("9")},
                                        {QStringLiteral("new"), QStringLiteral("n")}});
    // Only the first x changes, in its place. "new" goes below "junk line" and above the blank
    // line, so the gap before [B] stays; the second [a] is untouched.
    EXPECT_EQ(ini.Serialize(), QByteArray("; kept\r\n"
                                          "[A]\r\n"
                                          "  Odd = spacing \r\n"
                                          "x=9\r\n"
                                          "X=shadowed\r\n"
                                          "junk line\r\n"
                                          "new=n\r\n"
                                          "\r\n"
                                          "[B]\r\n"
                                          "y=2\r\n"
                                          "[a]\r\n"
                                          "late=not read\r\n"));
}

}  // namespace
