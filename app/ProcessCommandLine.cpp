#include "app/ProcessCommandLine.h"

#include "app/AppPaths.h"
#include "app/AppWindows.h"
#include "app/CommandLine.h"
#include "app/LensoraApplication.h"
#include "app/ListDevices.h"
#include "app/Profiles.h"
#include "app/uMain.h"
#include "base/LensoraError.h"
#include "controls/ControlTexts.h"
#include "localization/Language.h"

#include <QFileInfo>
#include <algorithm>
#include <functional>

namespace {
// Runs an option that ends the process; one that fails says so.
CommandLineOutcome RunFinalCommand(const std::function<void()> &command) {
    bool done = false;
    RunGuarded([&] {
        command();
        done = true;
    });
    return done ? CommandLineOutcome::Quit : CommandLineOutcome::QuitFailed;
}
}  // namespace

CommandLineOutcome ProcessCommandLine(const QStringList &arguments, const QString &executablePath) {
    const CommandLineOptions options = ReadCommandLine(arguments);
    // The dump comes first, before anything else is read or applied.
    if (options.dumpLanguage) return RunFinalCommand([] { DumpCurrentLanguage(); });
    if (options.listDevices) return RunFinalCommand([&options] { PrintDeviceList(options.listControls); });

    const OwnFileContext files = SystemFileContext(executablePath);
    fMain->ProfileFileName = OwnFilePath(OwnFile::DefaultProfile, files);
    LoadEnglishIntoWorkingBuffer();

    // Names are relative to the folder of the default profile; a name that is
    // no existing file is dropped without a word.
    for (const QString &name : options.profileNames) {
        const QString path = ProfileOptionFileName(name, files);
        if (QFileInfo(path).isFile()) fMain->ProfileFileName = path;
    }
    if (options.screenshotDelayMs) fMain->ScreenshotDelay = *options.screenshotDelayMs;
    if (options.recordSeconds) fMain->RecordSeconds = *options.recordSeconds;
    fMain->NoSave = options.noSave;
    // Settings that are no NAME=VALUE are reported; the others still apply.
    QStringList badControls;
    for (const QString &text : options.controlSettings) {
        if (const std::optional<ControlSetting> setting = ParseControlSetting(text)) {
            fMain->RunControlSettings = MergeSettings(fMain->RunControlSettings, {*setting});
        } else {
            badControls << QStringLiteral("The option --control=%1 is not NAME=VALUE with a whole number as VALUE.")
                               .arg(text);
        }
    }
    if (!badControls.isEmpty()) RunGuarded([&] { throw LensoraError(badControls.join(u'\n')); });
    fMain->IntervalSeconds = options.intervalSeconds.value_or(0);
    fMain->IntervalCount = options.runCount;
    fMain->TimelapseFps = options.timelapseFps.value_or(0);

    QChar pairSeparator = u'&';
    QChar valueSeparator = u'=';
    if (!options.parametersText.isEmpty()) {
        if (options.delimitersText.size() == 2) valueSeparator = options.delimitersText[1];
        if (!options.delimitersText.isEmpty()) pairSeparator = options.delimitersText[0];
    }

    // The interval is set before the load, which may fail (an unreadable
    // profile, a camera that does not start): a timed run still waits its
    // whole delay.
    fMain->Timer3.setInterval(std::max(fMain->ScreenshotDelay, 0));
    LoadProfile(QString(), true, options.parametersText, pairSeparator, valueSeparator);
    return CommandLineOutcome::Run;
}
