/*
 * Checks IniFile in two ways: in memory, where text is parsed, changed with SetValue or
 * RemoveSection and compared byte for byte after Serialize, and on disk, where Save and Load work
 * in a temporary folder that goes away with the test. The in-memory tests fix the rules of the
 * format: which entry a lookup finds, where new lines go and what must stay untouched. The disk
 * tests fix what happens on failure: a LensoraError is thrown and the earlier file remains.
 * Expected texts use CRLF, since Serialize writes that whatever line ends were read.
 */
#include "base/LensoraError.h"
#include "platform/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The QByteArray is built from a C string and so ends at the first NUL; a text with NUL bytes
// inside cannot be passed this way.
IniFile Parse(const char *text) { return IniFile::Parse(QByteArray(text)); }

TEST(IniFile, ReadsSectionsKeysAndValuesAsWritten) {
    // The three line ends are mixed on purpose: the lone CR after "junk line" must end that line,
    // or "[Other]" would be part of it and its keys would land in the first section.
    const IniFile ini = Parse(
        "\xEF\xBB\xBF; comment\r\n"
        "[TApplication.fMain]\r\n"
        "fMain_Height=200\r\n"
        " fMain_Left = 1 \n"
        "junk line\r"
        "[Other]\r\n"
        "Key=a=b\r\n"
        "Key=second\r\n"
        "Quoted=\"x\"\r\n"
        "Empty=\r\n"
        "Unicode=Камера\r\n");
    EXPECT_EQ(ini.Sections(), (QStringList{QStringLiteral("TApplication.fMain"), QStringLiteral("Other")}));
    // Section and key names are matched without regard to case.
    EXPECT_EQ(ini.Value(QStringLiteral("tapplication.FMAIN"), QStringLiteral("FMAIN_HEIGHT")), QStringLiteral("200"));
    // The blanks around the key are dropped, while those of the value are kept, so " fMain_Left =
    // 1 " gives the key "fMain_Left" and the value " 1 ".
    EXPECT_EQ(ini.Value(QStringLiteral("TApplication.fMain"), QStringLiteral("fMain_Left")), QStringLiteral(" 1 "));
    EXPECT_EQ(ini.Value(QStringLiteral("Other"), QStringLiteral("key")), QStringLiteral("a=b"));   // first one counts
    EXPECT_EQ(ini.Value(QStringLiteral("Other"), QStringLiteral("Quoted")), QStringLiteral("\"x\""));
    // A key with nothing after "=" is present with an empty value, which callers can tell from the
    // nullopt of a missing key or section below.
    EXPECT_EQ(ini.Value(QStringLiteral("Other"), QStringLiteral("Empty")), QString());
    EXPECT_EQ(ini.Value(QStringLiteral("Other"), QStringLiteral("Unicode")), QStringLiteral("Камера"));
    EXPECT_EQ(ini.Value(QStringLiteral("Other"), QStringLiteral("Missing")), std::nullopt);
    EXPECT_EQ(ini.Value(QStringLiteral("Missing"), QStringLiteral("Key")), std::nullopt);
    // "Key" exists in [Other] alone; a lookup must not run on past the end of the section it was
    // asked for.
    EXPECT_EQ(ini.Value(QStringLiteral("TApplication.fMain"), QStringLiteral("Key")), std::nullopt);
}

TEST(IniFile, KeepsWhatItDoesNotOwnAndPlacesNewKeys) {
    IniFile ini = Parse(
        "; kept\n"
        "[A]\n"
        "  Odd = spacing \n"
        "x=1\n"
        "\n"
        "[B]\n"
        "y=2\n");
    // The line keeps its own spelling of the key: "X" finds "x=1", and the result is "x=10", still
    // in section "[A]".
    ini.SetValue(QStringLiteral("a"), QStringLiteral("X"), QStringLiteral("10"));   // existing key, other case
    // The end of a section is its last line before the trailing blank one, so "z=3" comes right
    // after "x=10" and the blank line still separates [A] from [B].
    ini.SetValue(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3"));    // new key: end of its section
    ini.SetValue(QStringLiteral("C"), QStringLiteral("w"), QStringLiteral("4"));    // new section: after a blank line
    EXPECT_EQ(ini.Serialize(), QByteArray("; kept\r\n"
                                          "[A]\r\n"
                                          "  Odd = spacing \r\n"
                                          "x=10\r\n"
                                          "z=3\r\n"
                                          "\r\n"
                                          "[B]\r\n"
                                          "y=2\r\n"
                                          "\r\n"
                                          "[C]\r\n"
                                          "w=4\r\n"));
}

// A file in another encoding, or with a few stray bytes: what the program does
// not own goes back byte for byte, whatever it changes beside it; the texts it
// reads show each stray byte as U+FFFD.
TEST(IniFile, BytesThatAreNotUtf8AreWrittenBackAsTheyWereRead) {
    struct Case {
        const char *name;
        QByteArray text;
    };
    // The literal "[S\xE9" "ction]" is in two pieces because a hex escape takes all hex digits
    // that follow, and the "c" would be one of them. The third row holds the first two bytes of a
    // three-byte sequence, then an encoded surrogate, which UTF-8 forbids, next to a valid "é".
    const Case cases[] = {
        {"a value", "[Tail]\r\nz=\xFF\xFE\r\n"},
        {"a key and a section", "[S\xE9" "ction]\r\nk\xE9y=caf\xE9\r\n"},
        {"a cut sequence and a surrogate", "[Tail]\r\na=\xE2\x82\r\nb=\xED\xA0\x80 \xC3\xA9\r\n"},
        {"a line that is no entry", "\x80\x81 junk\r\n[Tail]\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini = IniFile::Parse(c.text);
        EXPECT_EQ(ini.Serialize(), c.text);
        ini.SetValue(QStringLiteral("TApplication.FormSettings"), QStringLiteral("ParameterCount"), QStringLiteral("26"));
        // The added section brings its own blank line before it; the bytes in front of that must
        // equal the input.
        EXPECT_EQ(ini.Serialize(), c.text + "\r\n[TApplication.FormSettings]\r\nParameterCount=26\r\n");
        // What was written must also be stable: parsing and writing it once more changes nothing.
        EXPECT_EQ(IniFile::Parse(ini.Serialize()).Serialize(), ini.Serialize());
    }
    IniFile ini = IniFile::Parse("[Tail]\r\nz=\xFF\xFE\r\nk\xE9y=caf\xC3\xA9\r\n");
    // Each stray byte becomes one U+FFFD, so the two bytes FF FE read as two characters.
    EXPECT_EQ(ini.Value(QStringLiteral("Tail"), QStringLiteral("z")), QStringLiteral("\uFFFD\uFFFD"));
    EXPECT_EQ(ini.Keys(QStringLiteral("Tail")), (QStringList{QStringLiteral("z"), QStringLiteral("k\uFFFDy")}));
    // A key of ours set beside them: the stray bytes stay where they were.
    ini.SetValue(QStringLiteral("Tail"), QStringLiteral("z"), QStringLiteral("new"));
    EXPECT_EQ(ini.Serialize(), QByteArray("[Tail]\r\nz=new\r\nk\xE9y=caf\xC3\xA9\r\n"));
    ini.SetValue(QStringLiteral("Tail"), QStringLiteral("k\uFFFDy"), QStringLiteral("x"));   // not the stray key
    EXPECT_EQ(ini.Keys(QStringLiteral("Tail")).size(), 3);
}

// The blank line goes between sections and not before the first, so a new file does not begin with
// an empty line. The blanks around " spaced " are written without quotes and survive the reading.
TEST(IniFile, AnEmptyFileGrowsSectionsSeparatedByBlankLines) {
    IniFile ini;
    ini.SetValue(QStringLiteral("S1"), QStringLiteral("a"), QStringLiteral(" spaced "));
    ini.SetValue(QStringLiteral("S2"), QStringLiteral("b"), QStringLiteral("2"));
    EXPECT_EQ(ini.Serialize(), QByteArray("[S1]\r\na= spaced \r\n\r\n[S2]\r\nb=2\r\n"));
    // What it writes it reads back unchanged.
    const IniFile again = IniFile::Parse(ini.Serialize());
    EXPECT_EQ(again.Value(QStringLiteral("S1"), QStringLiteral("a")), QStringLiteral(" spaced "));
    EXPECT_EQ(again.Serialize(), ini.Serialize());
}

TEST(IniFile, RemovesASectionWithItsLinesAndKeepsTheOthers) {
    // The section appears twice, as [Cam] and [cam], and one call must remove both. A comment or
    // blank line belongs to the section above it: "; note" and the blank after it go, while the
    // blank after "x=1" is part of [A] and stays.
    IniFile ini = Parse("; head\r\n[A]\r\nx=1\r\n\r\n[Cam]\r\nb=2\r\n; note\r\n\r\n[B]\r\ny=3\r\n[cam]\r\nc=4\r\n");
    ini.RemoveSection(QStringLiteral("CAM"));
    EXPECT_EQ(ini.Serialize(), QByteArray("; head\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=3\r\n"));
    // Removing a section that does not exist changes nothing.
    ini.RemoveSection(QStringLiteral("none"));
    // With both old sections gone, the key gets a fresh [Cam] at the end; had one been left, the
    // value would have gone into it.
    ini.SetValue(QStringLiteral("Cam"), QStringLiteral("b"), QStringLiteral("5"));
    EXPECT_EQ(ini.Serialize(), QByteArray("; head\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=3\r\n\r\n[Cam]\r\nb=5\r\n"));
}

TEST(IniFile, SavesWholeOrNotAtAll) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.ini"));
    IniFile ini;
    ini.SetValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    ini.Save(path);
    EXPECT_EQ(IniFile::Load(path).Value(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("v"));
    // A file that does not exist loads as an empty IniFile without an exception, unlike the
    // unreadable files in the test below.
    EXPECT_FALSE(IniFile::Load(dir.filePath(QStringLiteral("none.ini"))).HasSection(QStringLiteral("S")));

    // Save does not make missing folders; it throws, and the message names the full path.
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/folder/p.ini"));
    try {
        ini.Save(missingFolder);
        FAIL() << "saving into a missing folder succeeded";
    } catch (const LensoraError &e) {
        EXPECT_TRUE(e.text().contains(missingFolder)) << e.text().toStdString();
    }

    if (geteuid() != 0) {   // root writes anywhere
        // Write permission is taken from the folder and not from p.ini, so writing over the file
        // in place would still work here. The expected exception shows that Save needs to create a
        // file beside it, and the old value "v" must survive.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        ini.SetValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new"));
        EXPECT_THROW(ini.Save(path), LensoraError);
        // Given back before the test ends, because QTemporaryDir cannot delete the files in a
        // folder without write permission.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(IniFile::Load(path).Value(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("v"));
    }
}

// Only regular files are read, and only up to the bound: a FIFO would block
// the open() for ever, a device (a link to /dev/zero) would be read until
// memory runs out. Each is refused at once, with the reason.
TEST(IniFile, ReadsOnlyRegularFilesUpToTheBound) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("zero.ini"));
    // The name is that of an ordinary link; what counts is the device it leads to.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // Makes a file with a valid entry at its start and exactly the given size, so the file at the
    // bound can be checked by its value.
    const auto sized = [&](const char *name, qint64 bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[S]\r\nk=v\r\n");
        file.resize(bytes);   // the rest reads as NUL bytes: junk lines
        return path;
    };
    // The bound itself is allowed: a file of kMaxLoadBytes loads, and one byte more is refused.
    const QString largest = sized("largest.ini", IniFile::kMaxLoadBytes);
    const QString larger = sized("larger.ini", IniFile::kMaxLoadBytes + 1);

    struct Row {
        QString path;
        QString reason;   // empty: loads
    };
    const Row rows[] = {
        {fifo, QStringLiteral("it is not a regular file")},
        {zero, QStringLiteral("it is not a regular file")},
        {folder, QStringLiteral("it is not a regular file")},
        {larger, QStringLiteral("it is larger than 16 MiB")},
        {largest, QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        QElapsedTimer clock;
        clock.start();
        // The file at the bound is read and parsed in full, so this branch leaves before the time
        // limit, which is meant for refusals.
        if (row.reason.isEmpty()) {
            EXPECT_EQ(IniFile::Load(row.path).Value(QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("v"));
            continue;
        }
        try {
            IniFile::Load(row.path);
            // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining rows still run.
            ADD_FAILURE() << "loaded";
        } catch (const LensoraError &e) {
            EXPECT_EQ(e.text().toStdString(),
                      QStringLiteral("Cannot read \"%1\": %2").arg(row.path, row.reason).toStdString());
        }
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

// A save removes the temporary files that interrupted saves of the same
// profile left before the program started, and nothing else.
TEST(IniFile, ASaveRemovesItsOwnLeftoversFromBeforeTheStart) {
    QTemporaryDir dir;
    // "old" sets the modification time back one day, which puts it before the start of this test
    // program.
    const auto make = [&](const char *name, bool old) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[S]\r\n");
        file.flush();   // before the time is set: a later write would set it again
        if (old) {
            EXPECT_TRUE(
                file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        }
    };
    make("p.ini.Ab12Cd", true);    // a leftover: goes
    make("p.ini.x9Y8z7", true);    // another one
    // Its suffix has the six characters of a temporary name, so the time alone protects it.
    make("p.ini.New123", false);   // newer than the program: a save in progress, stays
    make("p.ini.bak", true);       // not a temporary name
    // Seven characters after the last dot instead of six, so the name does not match, old as the
    // file is.
    make("p.ini.Ab12Cde", true);
    make("q.ini.Ab12Cd", true);    // another profile's
    // Differs from p.ini in case alone; here, unlike for section names, case counts.
    make("P.INI.Ab12Cd", true);
    // The link's name has the form of a leftover and its target is a day old, yet both the link
    // and the target must stay.
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("q.ini.Ab12Cd")), dir.filePath(QStringLiteral("p.ini.Link12"))));
    IniFile ini;
    ini.SetValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    ini.Save(dir.filePath(QStringLiteral("p.ini")));
    // Hidden and System are included so that an unexpected dot file or a dangling link would show
    // up in the list too. The order is case-sensitive, which puts "P.INI" first and "p.ini.New123"
    // before "p.ini.bak".
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    EXPECT_EQ(left.join(u' ').toStdString(),
              "P.INI.Ab12Cd p.ini p.ini.Ab12Cde p.ini.Link12 p.ini.New123 p.ini.bak q.ini.Ab12Cd");
}

}  // namespace
