#include "app/Startup.h"

#include "about/fAbout.h"
#include "app/AppPaths.h"
#include "app/AppWindows.h"
#include "app/CommandLine.h"
#include "app/LensoraApplication.h"
#include "app/PlatformChoice.h"
#include "app/ProcessCommandLine.h"
#include "app/RunMode.h"
#include "app/Usage.h"
#include "app/uMain.h"

#include <QGuiApplication>

#include <cstdio>
#include <vector>

namespace {

// The arguments as the system gave them: Qt would take out what looks like
// its own options ("-style", "-reverse", "-platform", ...).
QStringList ProgramArguments(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// --help and --version, with or without a display; true when one was given.
bool PrintedHelpOrVersion(const CommandLineOptions &options, int argc, char **argv) {
    if (!options.help && !options.version) return false;
    QCoreApplication::setApplicationName(QStringLiteral("Lensora"));
    const QCoreApplication core(argc, argv);   // the executable's path, the user's folders
    const QString text = options.help ? UsageText(DefaultProfileFileName()) : VersionText();
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return true;
}

}  // namespace

int RunLensora(int argc, char **argv) {
    const QStringList arguments = ProgramArguments(argc, argv);
    const CommandLineOptions options = ReadCommandLine(arguments);
    if (PrintedHelpOrVersion(options, argc, argv)) return kExitSuccess;
    if (!options.problems.isEmpty()) {
        for (const QString &problem : options.problems)
            std::fprintf(stderr, "Lensora: %s\n", problem.toLocal8Bit().constData());
        return kExitFailed;
    }
    const DisplayEnvironment environment = ProcessDisplayEnvironment();
    const PlatformChoice platform = ChoosePlatform(environment, arguments);
    if (platform.noDisplay) {
        std::fputs("Lensora: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); without one only "
                   "-screenshot=, -record=, -list_devices and -dump_default_language can run.\n",
                   stderr);
        return kExitNoDisplay;
    }
    const bool headless = platform.platform == QLatin1String(kOffscreenPlatform);
    // Interval shooting without a display runs until it is ended from outside.
    SetRunMode({options.Unattended() || (options.IntervalRun() && headless), headless,
                IsWaylandSession(environment)});
    // Standard error holds the program's own lines.
    InstallQtMessageFilter();

    // Qt gets none of the program's arguments: its name, and the platform
    // chosen above when there is one.
    char programName[] = "Lensora";
    char platformOption[] = "-platform";
    QByteArray platformName = platform.platform.toLatin1();
    std::vector<char *> qtArguments{argc > 0 && argv[0] ? argv[0] : programName};
    if (!platformName.isEmpty()) {
        qtArguments.push_back(platformOption);
        qtArguments.push_back(platformName.data());
    }
    int qtArgumentCount = static_cast<int>(qtArguments.size());
    qtArguments.push_back(nullptr);

    QCoreApplication::setApplicationName(QStringLiteral("Lensora"));
    // Wayland compositors match the window to its desktop entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.brightmoor.lensora"));
    LensoraApplication app(qtArgumentCount, qtArguments.data());

    CreateWindows();
    struct Windows {
        ~Windows() { DestroyWindows(); }
    } windows;

    // Start-up errors (a profile that cannot be read, a camera that fails to
    // start) are reported like any handler's and the program goes on.
    CommandLineOutcome outcome = CommandLineOutcome::Run;
    RunGuarded([&] { outcome = ProcessCommandLine(arguments, QCoreApplication::applicationFilePath()); });
    if (outcome == CommandLineOutcome::Quit) return kExitSuccess;
    if (outcome == CommandLineOutcome::QuitFailed) return kExitFailed;
    RunGuarded([] { FillAboutWindow(); });

    fMain->show();
    app.exec();
    // A script learns whether the whole timed run succeeded.
    if (CurrentRunMode().unattended && LensoraApplication::ReportedErrorCount() > 0) return kExitFailed;
    return kExitSuccess;
}
