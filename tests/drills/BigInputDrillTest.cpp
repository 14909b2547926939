// Fault drills with inputs far larger than any real one: profiles just below
// the 16 MiB a profile may have and of 100 MiB, language files of 100 MiB,
// profiles that are a FIFO or a device, a profile that claims 2147483647
// parameters, a date-time
// format and a file mask of 10,000 characters. Each must end with a clear
// outcome in bounded time and memory, and the program must answer afterwards.
// The big files are made in a temporary folder while the test runs; what each
// step cost is printed as a "[ measured ]" line.

#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "base/LensoraError.h"
#include "app/ParamAccess.h"
#include "app/Profiles.h"
#include "app/uMain.h"
#include "platform/IniFile.h"
#include "drills/ResourceMeter.h"
#include "localization/Language.h"
#include "localization/LanguageText.h"
#include "settings/SettingsMain.h"
#include "snapshots/DateTimeStamp.h"
#include "snapshots/ShotNames.h"
#include "support/WindowsFixture.h"

#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <ostream>

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// A sanitizer build runs the same code several times slower, and its
// allocator keeps freed memory aside and pads every block: there the big
// files are a tenth of the size, the same shapes, and memory is not judged.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kBigBytes = 10 * kMiB;
constexpr bool kMemoryJudged = false;
#else
constexpr qint64 kBigBytes = 100 * kMiB;
constexpr bool kMemoryJudged = true;
#endif
// The profiles that load: as large as the bound lets them be, with room for
// the normal profile they are made from.
constexpr qint64 kBigProfileBytes = std::min<qint64>(kBigBytes, IniFile::kMaxLoadBytes - kMiB);
// A profile past the bound, in every build: the sanitizer build's big files
// are smaller than the bound itself.
constexpr qint64 kTooBigProfileBytes = std::max<qint64>(kBigBytes, IniFile::kMaxLoadBytes + kMiB);
// Hangs are caught, speed is not judged: a step of a drill ends within this.
constexpr double kStepSeconds = 30;

// `piece` repeated until the text is at least `bytes` long.
QByteArray Repeated(const QByteArray &piece, qint64 bytes) {
    QByteArray text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) text += piece;
    return text;
}

// Numbered lines "<prefix><n><suffix>" with CR LF until the text reaches
// `bytes`: names that differ, as a real file's would.
QByteArray NumberedLines(const QByteArray &prefix, const QByteArray &suffix, qint64 bytes) {
    QByteArray text;
    text.reserve(bytes + 256);
    for (qint64 n = 0; text.size() < bytes; ++n)
        text += prefix + QByteArray::number(n).rightJustified(8, '0') + suffix + "\r\n";
    return text;
}

QString Repeated(const QString &piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

void Report(const ResourceMeter &meter, const QString &label) {
    std::cout << "[ measured ] " << meter.Summary(label).toStdString() << std::endl;
}

// A step ended in bounded time and, where the peak can be read and means
// something, memory.
void ExpectBounded(const ResourceMeter &meter, qint64 maxGrowthBytes) {
    EXPECT_LT(meter.WallSeconds(), kStepSeconds);
    if (kMemoryJudged && meter.PeakKnown()) {
        EXPECT_LT(meter.PeakGrowthBytes(), maxGrowthBytes);
    }
}

class BigInputDrill : public RecordingWindowsFixture {
protected:
    QTemporaryDir dir;

    void SetUp() override {
        RecordingWindowsFixture::SetUp();
        fMain->ProfileFileName = Path("current.ini");
    }

    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    static void Write(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray Read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
};

// ---- Profiles

struct ProfileCase {
    const char *name;
    // The file, made from a normal profile (in which row 3 is 55).
    std::function<QByteArray(QByteArray normal)> build;
    QString row3;   // what row 3 reads after the load
};

void PrintTo(const ProfileCase &row, std::ostream *out) { *out << row.name; }

const QByteArray kOurHeader = "[TApplication.FormSettings]\r\n";

const ProfileCase kProfileCases[] = {
    // Every lookup walks past them.
    {"short_lines_before_our_section",
     [](QByteArray normal) { return "[Junk]\r\n" + NumberedLines("Key", "=value", kBigProfileBytes) + normal; },
     QStringLiteral("55")},
    // Section and key names of our names' length cannot be told apart by
    // their length alone.
    {"sections_as_long_as_ours",
     [](QByteArray normal) { return NumberedLines("[TApplication.Form", "]", kBigProfileBytes) + normal; },
     QStringLiteral("55")},
    {"unknown_keys_inside_our_section",
     [](QByteArray normal) {
         return normal.replace(kOurHeader, kOurHeader + NumberedLines("ParameterX", "=1", kBigProfileBytes));
     },
     QStringLiteral("55")},
    // The largest count taken: one lookup per parameter.
    {"count_1000_after_short_lines",
     [](QByteArray normal) {
         return "[Junk]\r\n" + NumberedLines("Key", "=value", kBigProfileBytes) +
                normal.replace("ParameterCount=26", "ParameterCount=1000");
     },
     QStringLiteral("55")},
    // The ID row (ParameterItem26) holds it.
    {"one_value_as_long_as_the_bound_lets_it_be",
     [](QByteArray normal) {
         return normal.insert(normal.indexOf("ParameterItem26=") + 16, Repeated("x", kBigProfileBytes));
     },
     QStringLiteral("55")},
    // Read as the largest count taken.
    {"count_2147483647",
     [](QByteArray normal) { return normal.replace("ParameterCount=26", "ParameterCount=2147483647"); },
     QStringLiteral("55")},
};

// A few times the file's size (its text is held as UTF-16, the file is read
// again by each window's storage), plus what a load or save costs whatever the
// size (it weighs at the sizes the bound on profiles leaves).
qint64 ProfileMemoryBound(qint64 fileBytes) { return 8 * fileBytes + 16 * kMiB; }

class HugeProfile : public BigInputDrill, public testing::WithParamInterface<ProfileCase> {};

// The load reads what the program owns, the save keeps what it does not; both
// in bounded time and memory (ProfileMemoryBound).
TEST_P(HugeProfile, LoadsAndSavesInBoundedTimeAndMemory) {
    const ProfileCase &c = GetParam();
    QStringList values = FormSettings->DefaultSettings;
    values[3] = QStringLiteral("55");
    FormSettings->FillValueColumn(values);
    const QString normalPath = Path("normal.ini");
    SaveProfile(normalPath);
    const QByteArray normal = Read(normalPath);
    ASSERT_TRUE(normal.contains(kOurHeader + "ParameterCount=26\r\n"));
    const QString path = Path("big.ini");
    qint64 fileBytes = 0;
    {
        const QByteArray bytes = c.build(normal);
        ASSERT_NE(bytes, normal);
        Write(path, bytes);
        fileBytes = bytes.size();
    }
    FormSettings->FillValueColumn(FormSettings->DefaultSettings);
    FormSettings->mLDefaultSV.clear();

    const ResourceMeter load;
    LoadProfile(path, true);
    Report(load, QStringLiteral("load of %1").arg(QString::fromLatin1(c.name)));
    ExpectBounded(load, ProfileMemoryBound(fileBytes));
    EXPECT_EQ(GetParamText(Row::Scale), c.row3);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();

    const ResourceMeter save;
    SaveProfile(path);
    Report(save, QStringLiteral("save of %1").arg(QString::fromLatin1(c.name)));
    ExpectBounded(save, ProfileMemoryBound(fileBytes));
    // What we do not own stays, ours is written anew: the size hardly
    // changes (the count becomes that of the grid, cut to the language's 26
    // labels when the profile was applied).
    EXPECT_LT(std::abs(QFileInfo(path).size() - fileBytes), 1024);

    // The program answers: a normal profile loads as before.
    LoadProfile(normalPath, true);
    EXPECT_EQ(FormSettings->sg->rowCount(), 26);
    EXPECT_EQ(GetParamText(Row::Scale), QStringLiteral("55"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(BigInputDrill, HugeProfile, testing::ValuesIn(kProfileCases),
                         [](const testing::TestParamInfo<ProfileCase> &info) { return std::string(info.param.name); });

// What a profile must not be: larger than the bound, a FIFO (its open() would
// wait for a writer for ever, at the latest in the save on exit), a device (a
// link to /dev/zero, read until memory runs out). The load reports it at once
// and applies nothing of it; the save, which reads the file first, raises and
// leaves it as it was; the program answers.
TEST_F(BigInputDrill, AProfileTooLargeOrNoRegularFileIsRefusedAndNotReplaced) {
    const QString normalPath = Path("normal.ini");
    QStringList values = FormSettings->DefaultSettings;
    values[3] = QStringLiteral("55");
    FormSettings->FillValueColumn(values);
    SaveProfile(normalPath);
    const QByteArray normal = Read(normalPath);

    const QString huge = Path("huge.ini");
    Write(huge, QByteArray(normal).insert(normal.indexOf("ParameterItem26=") + 16, Repeated("x", kTooBigProfileBytes)));
    const QString fifo = Path("fifo.ini");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = Path("zero.ini");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    struct Case {
        const char *name;
        QString path;
        QString reason;
    };
    const Case cases[] = {
        {"larger than 16 MiB", huge, QStringLiteral("it is larger than 16 MiB")},
        {"a FIFO", fifo, QStringLiteral("it is not a regular file")},
        {"a link to /dev/zero", zero, QStringLiteral("it is not a regular file")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString error = QStringLiteral("Cannot read \"%1\": %2").arg(c.path, c.reason);
        const QFileInfo before(c.path);
        FormSettings->FillValueColumn(FormSettings->DefaultSettings);
        errors.clear();
        const ResourceMeter meter;
        RunGuarded([&] { LoadProfile(c.path, true); });
        Report(meter, QStringLiteral("load of a profile %1").arg(QString::fromLatin1(c.name)));
        ExpectBounded(meter, 4 * kMiB);
        EXPECT_EQ(errors, QStringList{error});
        try {
            SaveProfile(c.path);
            ADD_FAILURE() << "saved over it";
        } catch (const LensoraError &e) {
            EXPECT_EQ(e.text().toStdString(), error.toStdString());
        }
        const QFileInfo after(c.path);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after.lastModified(), before.lastModified());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
    }
    EXPECT_EQ(Files().size(), 4) << Files().join(u'|').toStdString();   // nothing else was made

    errors.clear();
    LoadProfile(normalPath, true);
    EXPECT_EQ(GetParamText(Row::Scale), QStringLiteral("55"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// ---- Language files

// A language text of the right number of lines, one of them 100 MiB long:
// only its size tells it from a good one. It is refused unread, as a file of
// the wrong length is: nothing changes, nothing is reported.
TEST_F(BigInputDrill, ALanguageFileOf100MiBIsRefusedUnread) {
    QStringList lines = BuiltInLanguageText(u"Eng");
    ASSERT_EQ(lines.size(), kLanguageTextLineCount);
    lines[1] = QString::fromLatin1(Repeated("x", kBigBytes));
    const QString path = Path("huge.lng");
    Write(path, LanguageDumpBytes(lines));
    lines = QStringList();

    struct Case {
        const char *name;
        std::function<void()> load;
    };
    const Case cases[] = {
        {"LoadLanguageFile", [&] { LoadLanguageFile(path); }},
        {"SetLanguage with its path", [&] { SetLanguage(path); }},
    };
    SetLanguage(QStringLiteral("Fre"));
    const QStringList before = FormSettings->mLocalization;
    const QString firstMessage = GetLString(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ResourceMeter meter;
        RunGuarded(c.load);
        Report(meter, QStringLiteral("language file of 100 MiB, %1").arg(QString::fromLatin1(c.name)));
        ExpectBounded(meter, 16 * kMiB);
        EXPECT_EQ(GetParamText(Row::Language), QStringLiteral("Fre"));
        EXPECT_EQ(FormSettings->mLocalization, before);
        EXPECT_EQ(GetLString(1), firstMessage);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
    }

    // The program answers: a language file of normal size is taken.
    lines = BuiltInLanguageText(u"Eng");
    lines[1] = QStringLiteral("First message, from a file");
    const QString good = Path("good.lng");
    Write(good, LanguageDumpBytes(lines));
    LoadLanguageFile(good);
    EXPECT_EQ(GetLString(1), QStringLiteral("First message, from a file"));
    EXPECT_EQ(GetParamText(Row::Language), good);
}

// ---- Shot names

// Formats of 10,000 characters: the stamp stops growing at kMaxStampLength
// (a piece that does not fit is left out) and the work stays linear.
TEST_F(BigInputDrill, ADateTimeFormatOf10000CharactersGivesAStampOfAtMost255) {
    struct Case {
        const char *name;
        QString format;
        QString expected;   // empty with `raises`
        bool raises = false;
    };
    const Case cases[] = {
        {"years", Repeated(QStringLiteral("YYYY-"), 2000), Repeated(QStringLiteral("2014-"), 51)},
        {"times", Repeated(QStringLiteral("HH:NN"), 2000), Repeated(QStringLiteral("09:08"), 51)},
        {"quoted texts", Repeated(QStringLiteral("'ab'"), 2500), Repeated(QStringLiteral("ab"), 127)},
        {"A/P fields", Repeated(QStringLiteral("a/p"), 3333) + u'x', QString(255, u'a')},
        // Its only piece is longer than a stamp may be.
        {"one unclosed quote", u'"' + QString(9999, u'Y'), QString()},
        {"A", QString(10000, u'A'), QString(), true},
    };
    const QDateTime when(QDate(2014, 5, 6), QTime(9, 8, 7, 6));
    const StampLocale locale = StampLocaleFrom(QLocale::c());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.format.size(), 10000);
        const ResourceMeter meter;
        if (c.raises) {
            try {
                FormatStamp(c.format, when, locale);
                ADD_FAILURE() << "no error";
            } catch (const LensoraError &error) {
                EXPECT_EQ(error.text(), QStringLiteral("Illegal character in format string"));
            }
        } else {
            const QString stamp = FormatStamp(c.format, when, locale);
            EXPECT_EQ(stamp, c.expected);
            EXPECT_LE(stamp.size(), kMaxStampLength);
        }
        ExpectBounded(meter, 16 * kMiB);
    }

    // Through the settings, as a run names its shots.
    SetParamText(Row::DateTimeFormat, Repeated(QStringLiteral("'ab'"), 2500));
    SetParamText(Row::FileMask, dir.filePath(QStringLiteral("shot_*")));
    const ResourceMeter meter;
    const QString name = ShotFileName(kShotPng);
    Report(meter, QStringLiteral("shot name from a format of 10,000 characters"));
    ExpectBounded(meter, 16 * kMiB);
    EXPECT_EQ(name, dir.filePath(QStringLiteral("shot_") + Repeated(QStringLiteral("ab"), 127) + QStringLiteral(".png")));
}

// A mask of 10,000 "*" makes a name of 20,000 characters, far over what a file
// system takes: the run ends with one error naming it and the reason, and
// leaves nothing behind. The next run with a normal mask writes its shot.
TEST_F(BigInputDrill, AFileMaskOf10000StarsEndsTheRunWithOneClearError) {
    SetParamInt(Row::ShotFormat, kShotBmp);
    SetParamInt(Row::CaptureMode, 1);   // what the window shows: no camera needed
    SetParamText(Row::DateTimeFormat, QStringLiteral("'ab'"));
    SetParamInt(Row::ShotCount, 1);
    SetParamText(Row::FileMask, dir.filePath(QString(10000, u'*')));
    fMain->show();

    const ResourceMeter meter;
    RunGuarded([] { fMain->acScreenshotExecute(); });
    Report(meter, QStringLiteral("snapshot run with a mask of 10,000 stars"));
    ExpectBounded(meter, 64 * kMiB);
    const QString name = dir.filePath(Repeated(QStringLiteral("ab"), 10000)) + QStringLiteral(".bmp");
    ASSERT_EQ(errors.size(), 1) << errors.join(u'|').left(500).toStdString();
    EXPECT_EQ(errors[0], QStringLiteral("Cannot write \"%1\": File name too long").arg(name))
        << errors[0].right(100).toStdString();
    EXPECT_EQ(Files(), QStringList());
    EXPECT_TRUE(fMain->ShotSlots.empty());

    SetParamText(Row::FileMask, dir.filePath(QStringLiteral("shot_*")));
    RunGuarded([] { fMain->acScreenshotExecute(); });
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(Files(), QStringList{QStringLiteral("shot_ab.bmp")});
}

}  // namespace
