#pragma once
// Widget-free pieces of the command line and of the "-parameters=" overrides.

#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks for, read without touching anything else.
// `arguments[0]` is the program itself and is not examined. Options are found
// anywhere in a lower-cased argument; their values keep the case as typed.
struct CommandLineOptions {
    bool dumpLanguage = false;   // "-dump_default_language" in any argument
    bool listDevices = false;    // "-list_devices" in any argument
    bool listControls = false;   // "-controls" in any argument: -list_devices prints controls too
    // The second pass, in order, with its stop rule: once "-profile=",
    // "-delimiters=" and "-parameters=" were all seen, an argument holding no
    // option ends it.
    QStringList profileNames;               // every "-profile=" value
    std::optional<int> screenshotDelayMs;   // the last "-screenshot=" (3000 when no integer)
    QString delimitersText;                 // the last "-delimiters="
    QString parametersText;                 // the last "-parameters="
    std::optional<int> recordSeconds;       // the last "-record=" (10 when no integer)
    // Linux conventions beside the written options.
    bool help = false;      // "--help" in any argument, or an argument "-h"
    bool version = false;   // "--version" in any argument
    bool noSave = false;    // "--no-save": the profile is not written at exit
    // Interval shooting: the shot run every `intervalSeconds`, `runCount`
    // times (0: until the program is closed), and the camera frames into one
    // time-lapse file played at `timelapseFps` frames a second.
    std::optional<double> intervalSeconds;   // the last "--interval="
    int runCount = 0;                        // the last "--count="
    std::optional<double> timelapseFps;      // the last "--timelapse="
    // What cannot run as typed (a value that is no number, an option that
    // needs another): the program says so and ends before anything else.
    QStringList problems;

    // Interval shooting was asked for.
    bool IntervalRun() const { return intervalSeconds.has_value(); }
    QStringList controlSettings;            // every "-control=" value (NAME=VALUE), in order

    // The screenshot-and-quit timer will be armed, or a recording of set
    // length made: the run ends by itself.
    // Interval shooting with a count ends by itself too.
    bool TimedRun() const {
        return screenshotDelayMs.value_or(0) >= 1 || recordSeconds.value_or(0) >= 1 || (IntervalRun() && runCount > 0);
    }
    // A run that no person takes part in: a timed run, the device list or the
    // dump. Errors then go to standard error only.
    bool Unattended() const { return TimedRun() || listDevices || dumpLanguage; }
};

CommandLineOptions ReadCommandLine(const QStringList &arguments);

// What follows the first `key` in `argument` (found as the options are, in
// the lower-cased argument), as typed: "--profile=x.ini" gives "x.ini" as
// "-profile=x.ini" does. Empty when the key is not there or nothing follows.
QString OptionValue(const QString &key, const QString &argument);

// Splits `text` at `separator`, CR and LF. A ' or " opens a quoted stretch up to
// the next same quote (a doubled quote does not end it) inside which nothing
// separates; quotes stay in the text. A quote character given as separator does
// not separate. Empty pieces are dropped; blanks are kept.
QStringList SplitDelimited(const QString &text, QChar separator);

// Applies "row<value separator>value" items separated by `pairSeparator` to
// `values` (line r = row r). Items without exactly two parts, and rows that are
// 0, not integers or beyond the list, are skipped; later items win.
void ApplyOverrides(QStringList &values, const QString &text, QChar pairSeparator,
                    QChar valueSeparator);
