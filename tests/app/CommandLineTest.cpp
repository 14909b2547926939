/*
 * Whole command lines go through ProcessCommandLine, and the results are read back from fMain and
 * the settings grid; narrower tests call ReadCommandLine, OptionValue and ApplyOverrides directly.
 * A fixture test starts from an empty temporary folder, so the profiles it writes there decide
 * which ones can be found. Rows of one table share the same windows, so a loop either resets the
 * field it checks or relies on the next run to replace it. Reading the options and acting on them
 * are checked separately, because some results, such as Unattended(), exist only on the options
 * object.
 */
#include "app/AppWindows.h"
#include "app/CommandLine.h"
#include "app/ParamAccess.h"
#include "app/ProcessCommandLine.h"
#include "app/uMain.h"
#include "settings/SettingsMain.h"
#include "support/ScopedRunMode.h"
#include "support/WindowsFixture.h"

#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <optional>

namespace {

// A temporary folder stands for the executable's folder.
class CommandLine : public WindowsFixture {
protected:
    QTemporaryDir folder;
    // Only a path: no program file is created here. Its folder is where profiles are looked up,
    // and its base name gives the fallback profile, Lensora.ini.
    QString Exe() const { return folder.filePath(QStringLiteral("Lensora")); }
    QString Path(const QString &name) const { return folder.filePath(name); }

    // Writes a profile holding the default lines, with CRLF line ends and one after the last line.
    // ASSERT_TRUE needs a void function and leaves only this helper, so a failed open is reported
    // but the calling test goes on.
    void WriteProfile(const QString &name) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((DefaultConfigLines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }
    // Puts the program path in front, as in a real argument list, so the tests name only the
    // options. The list is taken by value, which lets callers pass the same list on afterwards.
    CommandLineOutcome Run(QStringList arguments) const {
        arguments.prepend(Exe());
        return ProcessCommandLine(arguments, Exe());
    }
};

// With ";" between pairs and ":" inside them, "3:50;11:1;18:" sets row 3 to 50 and row 11 to 1.
// The last pair has an empty value, which changes nothing, so the date format checked below is
// still the default.
TEST_F(CommandLine, WorkedExample) {
    WriteProfile(QStringLiteral("lab.ini"));
    EXPECT_EQ(Run({QStringLiteral("-profile=lab.ini"), QStringLiteral("-delimiters=;:"),
                   QStringLiteral("-parameters=3:50;11:1;18:"), QStringLiteral("-SCREENSHOT=5000")}),
              CommandLineOutcome::Run);
    EXPECT_EQ(fMain->ProfileFileName, Path(QStringLiteral("lab.ini")));
    EXPECT_EQ(fMain->ScreenshotDelay, 5000);
    EXPECT_EQ(fMain->Timer3.interval(), 5000);
    EXPECT_FALSE(fMain->Timer3.isActive());   // armed only when the window shows
    EXPECT_EQ(GetParamText(Row::Scale), QStringLiteral("50"));
    EXPECT_EQ(GetParamText(Row::AutoStart), QStringLiteral("1"));
    EXPECT_EQ(GetParamText(Row::DateTimeFormat), QStringLiteral("YYYY_MM_DD-HH_NN_SS-ZZZ"));
    EXPECT_EQ(GetParamInt(Row::WindowX), 2);   // the rest comes from lab.ini
}

TEST_F(CommandLine, ProfileNames) {
    WriteProfile(QStringLiteral("Lab.ini"));
    QTemporaryDir elsewhere;
    const QString absolute = elsewhere.filePath(QStringLiteral("x.ini"));
    // Creates an empty file; the temporary QFile closes it at the end of the statement. Because
    // the file does exist, the fallback expected for it shows that an absolute name is joined to
    // the program's folder and not opened where it points.
    QFile(absolute).open(QIODevice::WriteOnly);
    // A directory with a profile's name shows that the existence of the path is not enough: it has
    // to be a file.
    QDir(folder.path()).mkdir(QStringLiteral("folder.ini"));

    struct Case {
        QString argument;
        QString expected;
    };
    // This file is never written in the test, so the fallback name is expected to be set even when
    // there is nothing to load from it.
    const QString fallback = Path(QStringLiteral("Lensora.ini"));
    const Case cases[] = {
        {QStringLiteral("-PROFILE=Lab.ini"), Path(QStringLiteral("Lab.ini"))},   // key in any case, name as typed
        {QStringLiteral("-profile=lab.ini"), fallback},                         // names are case-sensitive here
        {QStringLiteral("--profile=Lab.ini"), Path(QStringLiteral("Lab.ini"))},   // the value follows the key
        {QStringLiteral("-profile=") + absolute, fallback},                     // joined to the folder
        {QStringLiteral("-profile=folder.ini"), fallback},                      // a folder is no profile
        {QStringLiteral("-profile=missing.ini"), fallback},
        {QStringLiteral("-profile="), fallback},
    };
    // Runs follow each other on one fMain, and the first rows switch between a found name and the
    // fallback, so a name left from the run before would show up as a failure.
    for (const Case &c : cases) {
        Run({c.argument});
        EXPECT_EQ(fMain->ProfileFileName, c.expected) << c.argument.toStdString();
    }
}

TEST_F(CommandLine, ScreenshotDelays) {
    struct Case {
        QStringList arguments;
        int expected;
    };
    // An empty or non-integer value gives the default of 3000, while a real integer is kept as it
    // is, even 0 or -5. The integer syntax is the wide one: " $10" has a leading blank and a
    // hexadecimal prefix and gives 16.
    const Case cases[] = {
        {{QStringLiteral("-screenshot=")}, 3000},
        {{QStringLiteral("-screenshot=abc")}, 3000},
        {{QStringLiteral("-screenshot=0")}, 0},
        {{QStringLiteral("-screenshot=-5")}, -5},
        {{QStringLiteral("-screenshot= $10")}, 16},
        {{QStringLiteral("-screenshot=100"), QStringLiteral("-screenshot=200")}, 200},   // the later wins
        {{}, 0},
    };
    for (const Case &c : cases) {
        // Without this reset, the 200 of the row before could still stand when the row without
        // arguments runs, and its expected 0 would depend on the order of the table.
        fMain->ScreenshotDelay = 0;
        Run(c.arguments);
        EXPECT_EQ(fMain->ScreenshotDelay, c.expected) << c.arguments.join(u' ').toStdString();
        // A negative delay stays in ScreenshotDelay but the timer's interval stops at zero: -5
        // gives an interval of 0, and 5000 would give 5000.
        EXPECT_EQ(fMain->Timer3.interval(), std::max(c.expected, 0));
    }
}

// Matched like the other options, and after them: an argument that holds an
// older key is that key's.
TEST_F(CommandLine, RecordLengths) {
    struct Case {
        QStringList arguments;
        int expected;
        bool unattended;
    };
    // An empty or unreadable length becomes 10 seconds, and 0 means no recording. The row with
    // 3000000 seconds is 3000000000 milliseconds, above the 2147483647 a 32-bit int holds. In
    // "-screenshot=-record=5" the screenshot key claims the argument, so no length is set, yet the
    // run is unattended because of the screenshot.
    const Case cases[] = {
        {{QStringLiteral("-record=1")}, 1, true},   // the shortest timed run
        {{QStringLiteral("-record=2")}, 2, true},
        {{QStringLiteral("-record=3000000")}, 3000000, true},   // longer than a timer counts in milliseconds
        {{QStringLiteral("-Record= $10")}, 16, true},
        {{QStringLiteral("--record=5")}, 5, true},   // the value follows the key wherever it stands
        {{QStringLiteral("-record=")}, 10, true},
        {{QStringLiteral("-record=abc")}, 10, true},
        {{QStringLiteral("-record=0")}, 0, false},
        {{QStringLiteral("-record=1"), QStringLiteral("-record=3")}, 3, true},   // the later wins
        {{QStringLiteral("-screenshot=-record=5")}, 0, true},   // a screenshot delay of 3000
        {{}, 0, false},
    };
    for (const Case &c : cases) {
        fMain->RecordSeconds = 0;
        QStringList arguments = c.arguments;
        arguments.prepend(Exe());
        // Unattended() is asked of the parsed options, with the program path put in front by hand,
        // since Run() returns only the outcome. The length is then checked on fMain, where Run()
        // has to carry it.
        EXPECT_EQ(ReadCommandLine(arguments).Unattended(), c.unattended) << c.arguments.join(u' ').toStdString();
        Run(c.arguments);
        EXPECT_EQ(fMain->RecordSeconds, c.expected) << c.arguments.join(u' ').toStdString();
    }
}

TEST_F(CommandLine, ControlSettingsAreRepeatableAndTakeWhatFollowsTheKey) {
    struct Case {
        QStringList arguments;
        QStringList settings;
    };
    // Only the key and its own equals sign are cut off, so "--control=brightness=40" leaves
    // "brightness=40". Reading neither merges nor normalizes: "Gain=3" and "gain=5" both stay, in
    // the order given and with their case. "-controls" has no equals sign after "control", so it
    // adds no setting.
    const Case cases[] = {
        {{"--control=brightness=40"}, {"brightness=40"}},
        {{"-Control=Gain=3", "--control=brightness=1", "--CONTROL=gain=5"}, {"Gain=3", "brightness=1", "gain=5"}},
        {{"-controls"}, {}},   // the device list's switch, not a setting
        {{}, {}},
    };
    for (const Case &c : cases) {
        QStringList arguments = c.arguments;
        arguments.prepend(Exe());
        const CommandLineOptions options = ReadCommandLine(arguments);
        EXPECT_EQ(options.controlSettings, c.settings) << c.arguments.join(u' ').toStdString();
        EXPECT_FALSE(options.Unattended()) << "a setting alone is no timed run";
    }
    // The switch is read next to -list_devices here; once the last argument is removed, the same
    // list has to give false, so listing devices does not turn on the controls by itself.
    QStringList list{Exe(), "-list_devices", "--controls"};
    EXPECT_TRUE(ReadCommandLine(list).listControls);
    list.removeLast();
    EXPECT_FALSE(ReadCommandLine(list).listControls);

    // Later values of one name win; a malformed one is reported and the rest still apply.
    const ScopedRunMode unattended({true, true, false});   // the report goes to standard error
    // Starts from an empty list, so that the comparison below sees only what this one run adds.
    fMain->RunControlSettings.clear();
    Run({"--control=brightness=40", "--control=gain=x", "--control=brightness=$20"});
    // The three settings shrink to one entry: brightness is first 40, then replaced by $20, which
    // is 32, and gain=x is dropped because x is no integer.
    EXPECT_EQ(fMain->RunControlSettings, (std::vector<ControlSetting>{{"brightness", 32}}));
    fMain->RunControlSettings.clear();
}

TEST_F(CommandLine, OverridesAndSeparators) {
    WriteProfile(QStringLiteral("Lensora.ini"));
    struct Case {
        QStringList arguments;
        const char *row3;
        const char *row11;
    };
    // Without -delimiters= the pairs are split at "&" and the values at "=". The first delimiter
    // character replaces "&", but "=" is replaced only when exactly two characters are given:
    // ";:x" still reads "3=50;11=1" with "=", while ";:" needs "3:50;11:1".
    const Case cases[] = {
        {{QStringLiteral("-parameters=3=50&11=1")}, "50", "1"},
        {{QStringLiteral("-delimiters=;"), QStringLiteral("-parameters=3=50;11=1")}, "50", "1"},
        {{QStringLiteral("-delimiters=;:x"), QStringLiteral("-parameters=3=50;11=1")}, "50", "1"},
        {{QStringLiteral("-delimiters=;:"), QStringLiteral("-parameters=3:50;11:1")}, "50", "1"},
        {{QStringLiteral("-delimiters=;:")}, "100", "0"},   // no parameters: no effect
        // "-profile=" is tested first, so this is taken as a profile name
        {{QStringLiteral("-parameters=3=50&-profile=x")}, "100", "0"},
    };
    for (const Case &c : cases) {
        // Each run loads Lensora.ini again, which puts rows 3 and 11 back to 100 and 0 before the
        // overrides apply. The rows that expect no effect come after rows that set 50 and 1, so
        // they depend on that reload.
        Run(c.arguments);
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(GetParamText(Row::Scale), QString::fromUtf8(c.row3)) << what;
        EXPECT_EQ(GetParamText(Row::AutoStart), QString::fromUtf8(c.row11)) << what;
    }
}

// With no profile on disk the grid is still filled with all 26 default rows and then overridden.
// The file check shows that starting up this way does not write a profile.
TEST_F(CommandLine, OverridesApplyOnTopOfTheDefaultsWithoutAProfile) {
    Run({QStringLiteral("-parameters=3=50")});
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Lensora.ini"))));
    EXPECT_EQ(GetParamText(Row::Scale), QStringLiteral("50"));
    EXPECT_EQ(FormSettings->sg->rowCount(), 26);
}

// The three options are -profile=, -delimiters= and -parameters=. After all of them, "unknown"
// stops the scan and the later -screenshot=100 is lost. In the second run only one of them was
// seen, so "unknown" is skipped and the delay becomes 100.
TEST_F(CommandLine, AnUnknownArgumentEndsTheScanOnceAllThreeOptionsWereSeen) {
    WriteProfile(QStringLiteral("a.ini"));
    Run({QStringLiteral("-profile=a.ini"), QStringLiteral("-delimiters=;:"), QStringLiteral("-parameters=3:50"),
         QStringLiteral("unknown"), QStringLiteral("-screenshot=100")});
    EXPECT_EQ(fMain->ScreenshotDelay, 0);
    EXPECT_EQ(GetParamText(Row::Scale), QStringLiteral("50"));

    Run({QStringLiteral("-parameters=3=60"), QStringLiteral("unknown"), QStringLiteral("-screenshot=100")});
    EXPECT_EQ(fMain->ScreenshotDelay, 100);
}

// The dump option stands last, yet the options before it have no effect. All arguments must
// therefore be read before any of them is applied to the windows.
TEST_F(CommandLine, DumpOptionEndsBeforeAnythingElse) {
    EXPECT_EQ(Run({QStringLiteral("-profile=x.ini"), QStringLiteral("-screenshot=5"),
                   QStringLiteral("--DUMP_DEFAULT_LANGUAGE")}),
              CommandLineOutcome::Quit);
    EXPECT_EQ(fMain->ScreenshotDelay, 0);
    EXPECT_TRUE(fMain->ProfileFileName.isEmpty());
    EXPECT_EQ(FormSettings->sg->rowCount(), 0);   // no profile was loaded
}

// The device list ends the process like the dump, before any profile is
// read; the dump goes first when both are given.
TEST_F(CommandLine, DeviceListEndsBeforeTheProfile) {
    testing::internal::CaptureStdout();
    const CommandLineOutcome listed = Run({QStringLiteral("-screenshot=5"), QStringLiteral("-LIST_DEVICES")});
    // Ends the capture before the first check, because failure messages go to standard output too
    // and would otherwise be swallowed.
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(listed, CommandLineOutcome::Quit);
    // A device prints its name on one line and each format on a line of its own, indented by a
    // tab. Searching for the text instead of comparing everything leaves room for other devices in
    // the output.
    EXPECT_NE(printed.find("Virtual Camera 1\n\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, "
                           "16 bits\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(fMain->ScreenshotDelay, 0);
    EXPECT_EQ(FormSettings->sg->rowCount(), 0);   // no profile was loaded

    // The list option is given first here, so it is the fixed precedence of the dump that decides,
    // not the order of the arguments.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run({QStringLiteral("-list_devices"), QStringLiteral("-dump_default_language")}),
              CommandLineOutcome::Quit);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");   // the dump, not the list
}

// The key is searched for anywhere in the argument, and the value is the rest after its first
// occurrence. In "--profile=x.ini" the nine-character key starts at index 1, so the value starts
// at index 10. A missing key and a key with nothing after it both give an empty string, so a
// caller cannot tell them apart from the value alone.
TEST(OptionValue, IsWhatFollowsTheKey) {
    const struct {
        const char *argument, *value;
    } rows[] = {
        {"-PROFILE=Lab.ini", "Lab.ini"},   // the key in any case, the value as typed
        {"--profile=x.ini", "x.ini"},
        {"---Profile=X.ini", "X.ini"},
        {"-parameters=-profile=x", "x"},
        {"-profile=a-profile=b", "a-profile=b"},   // after the first key
        {"-profile=", ""},
        {"-p", ""},
        {"x.ini", ""},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(OptionValue(QStringLiteral("-profile="), QString::fromUtf8(row.argument)), QString::fromUtf8(row.value))
            << row.argument;
    }
}

// The written options with the two dashes of Linux programs mean what was
// typed, and so do the new ones, in any case and with one dash too.
TEST_F(CommandLine, DoubleDashOptions) {
    WriteProfile(QStringLiteral("x.ini"));
    Run({QStringLiteral("--profile=x.ini"), QStringLiteral("--screenshot=500"), QStringLiteral("--record=2"),
         QStringLiteral("--delimiters=;:"), QStringLiteral("--parameters=3:50;11:1")});
    EXPECT_EQ(fMain->ProfileFileName, Path(QStringLiteral("x.ini")));
    EXPECT_EQ(fMain->ScreenshotDelay, 500);
    EXPECT_EQ(fMain->Timer3.interval(), 500);
    EXPECT_EQ(fMain->RecordSeconds, 2);
    EXPECT_EQ(GetParamText(Row::Scale), QStringLiteral("50"));
    EXPECT_EQ(GetParamText(Row::AutoStart), QStringLiteral("1"));
    EXPECT_FALSE(fMain->NoSave);

    struct Case {
        QStringList arguments;
        bool help, version, noSave;
        // Empty when the option is not given, and also when its value, or that of an option
        // depending on it, was rejected.
        std::optional<double> intervalSeconds;
        int runCount;
        std::optional<double> timelapseFps;
        bool unattended;
        const char *problem;   // the start of the first problem, or empty
    };
    // A run is unattended only with an interval and a count above 0; a count of 0 runs until
    // closed. Values are judged after the whole line is read, so "--count=x" followed by
    // "--count=2" is no problem. A bad count or frame rate also discards a good interval:
    // "--interval=1" with "--count=-1" leaves none. Intervals take a point as decimal sign, so
    // "1,5" is rejected.
    const Case cases[] = {
        {{"--help"}, true, false, false, {}, 0, {}, false, ""},
        {{"-h"}, true, false, false, {}, 0, {}, false, ""},
        {{"-H"}, true, false, false, {}, 0, {}, false, ""},
        {{"-parameters=19=/tmp/-h"}, false, false, false, {}, 0, {}, false, ""},   // "-h" alone only
        {{"--VERSION"}, false, true, false, {}, 0, {}, false, ""},
        {{"--no-save"}, false, false, true, {}, 0, {}, false, ""},
        {{"--interval=2.5"}, false, false, false, 2.5, 0, {}, false, ""},   // until closed: interactive
        {{"-Interval= 1", "--count=$5"}, false, false, false, 1.0, 5, {}, true, ""},
        {{"--interval=1", "--count=3", "--timelapse=25"}, false, false, false, 1.0, 3, 25.0, true, ""},
        {{"--interval=1", "--count=1", "--count=0"}, false, false, false, 1.0, 0, {}, false, ""},   // the later wins
        {{"--interval=abc"}, false, false, false, {}, 0, {}, false, "--interval=abc: the interval"},
        {{"--interval=0"}, false, false, false, {}, 0, {}, false, "--interval=0: the interval"},
        {{"--interval=1,5"}, false, false, false, {}, 0, {}, false, "--interval=1,5: the interval"},
        {{"--interval=1", "--count=-1"}, false, false, false, {}, 0, {}, false, "--count=-1: the count"},
        {{"--interval=1", "--count=x", "--count=2"}, false, false, false, 1.0, 2, {}, true, ""},
        {{"--interval=1", "--timelapse=0"}, false, false, false, {}, 0, {}, false, "--timelapse=0: the frame"},
        {{"--count=3"}, false, false, false, {}, 0, {}, false, "--count= and --timelapse= need --interval="},
        {{"--timelapse=25"}, false, false, false, {}, 0, {}, false, "--count= and --timelapse= need --interval="},
    };
    for (const Case &c : cases) {
        QStringList arguments = c.arguments;
        arguments.prepend(Exe());
        const CommandLineOptions options = ReadCommandLine(arguments);
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(options.help, c.help) << what;
        EXPECT_EQ(options.version, c.version) << what;
        EXPECT_EQ(options.noSave, c.noSave) << what;
        EXPECT_EQ(options.intervalSeconds, c.intervalSeconds) << what;
        EXPECT_EQ(options.runCount, c.runCount) << what;
        EXPECT_EQ(options.timelapseFps, c.timelapseFps) << what;
        EXPECT_EQ(options.Unattended(), c.unattended) << what;
        // value(0) gives an empty string when the list has no entries, so no size check is needed.
        // Only the start of the message is compared, which leaves the rest of its wording free to
        // change.
        EXPECT_EQ(options.problems.value(0).left(qstrlen(c.problem)), QString::fromUtf8(c.problem)) << what;
    }
}

// With --no-save, closing leaves the profile as it was, byte for byte, and
// the overrides stay with the run; without it they are saved.
TEST_F(CommandLine, NoSaveLeavesTheProfileAsItWas) {
    WriteProfile(QStringLiteral("Lensora.ini"));
    QFile profile(Path(QStringLiteral("Lensora.ini")));
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    const QByteArray before = profile.readAll();
    profile.close();
    // The round with --no-save has to come first: the other one rewrites the file, after which it
    // could no longer equal the bytes read before the loop.
    for (const bool noSave : {true, false}) {
        QStringList arguments{QStringLiteral("-parameters=3=50&20=6")};
        if (noSave) arguments << QStringLiteral("--no-save");
        Run(arguments);
        EXPECT_EQ(fMain->NoSave, noSave);
        // Closing is the moment the settings are saved, so the file is read again only after this
        // call.
        fMain->FormClose();
        ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
        const QByteArray after = profile.readAll();
        profile.close();
        EXPECT_EQ(after == before, noSave) << "--no-save " << noSave;
        // The file counts its items from one and the overrides count rows from zero, so override
        // 20=6 is saved as ParameterItem21=6.
        EXPECT_EQ(after.contains("ParameterItem21=6"), !noSave);
    }
}

TEST(Overrides, SplittingAndApplying) {
    struct Case {
        const char *text;
        QChar pair;
        QChar value;
        const char *row3;
        const char *row11;
        const char *row19;
    };
    // Empty pairs, empty values and empty row numbers are skipped, and so is a pair with a second
    // value separator, as in "19=a=b". Inside quotes separators do not count, and the quotes stay
    // in the value. Line breaks split pairs as well, blanks in a value are kept, row numbers may
    // be written like "$3", and a later pair for the same row wins. Numbers such as 26 or -3 name
    // no row and are ignored.
    const Case cases[] = {
        {"3=50&11=1", u'&', u'=', "50", "1", "mask"},
        {"3=50&&11=1", u'&', u'=', "50", "1", "mask"},
        {"&3=50&11=1&", u'&', u'=', "50", "1", "mask"},
        {"19=", u'&', u'=', "100", "0", "mask"},
        {"=50", u'&', u'=', "100", "0", "mask"},
        {"19=a=b", u'&', u'=', "100", "0", "mask"},
        {"19='a=b'", u'&', u'=', "100", "0", "'a=b'"},
        {"19=\"a&b\"&3=7", u'&', u'=', "7", "0", "\"a&b\""},
        {"19='it''s=x'", u'&', u'=', "100", "0", "'it''s=x'"},
        {"0=x&26=x&x=5&-3=1", u'&', u'=', "100", "0", "mask"},
        {"3= 50", u'&', u'=', " 50", "0", "mask"},
        {"3=50\r\n11=1", u'&', u'=', "50", "1", "mask"},
        {"3=1&3=2", u'&', u'=', "2", "0", "mask"},
        {"$3=9", u'&', u'=', "9", "0", "mask"},
        {"3:50;11:1;18:", u';', u':', "50", "1", "mask"},
        // a quote never separates; here it opens a stretch that runs to the end
        {"3=50'11=1", u'\'', u'=', "50'11=1", "0", "mask"},
    };
    for (const Case &c : cases) {
        QStringList values = DefaultSettingsLines();
        // Gives row 19 a known text, so that an override which is refused can be told from one
        // that changed the row.
        values[19] = QStringLiteral("mask");
        ApplyOverrides(values, QString::fromUtf8(c.text), c.pair, c.value);
        EXPECT_EQ(values[3], QString::fromUtf8(c.row3)) << c.text;
        EXPECT_EQ(values[11], QString::fromUtf8(c.row11)) << c.text;
        EXPECT_EQ(values[19], QString::fromUtf8(c.row19)) << c.text;
        // An override never makes the list longer: 26 is one past the last row, since rows run
        // from 0 to 25.
        EXPECT_EQ(values.size(), 26) << c.text;
    }
}

}  // namespace
