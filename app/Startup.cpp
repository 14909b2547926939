#include "app/Startup.h"

#include "about/fAbout.h"
#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/ProcessCommandLine.h"
#include "app/uMain.h"

int RunLensora(int argc, char **argv) {
    QCoreApplication::setApplicationName(QStringLiteral("Lensora"));
    LensoraApplication app(argc, argv);

    CreateWindows();
    struct Windows {
        ~Windows() { DestroyWindows(); }
    } windows;

    // Start-up errors (a profile that cannot be read, a camera that fails to
    // start) are reported like any handler's and the program goes on.
    CommandLineOutcome outcome = CommandLineOutcome::Run;
    RunGuarded([&] { outcome = ProcessCommandLine(); });
    if (outcome == CommandLineOutcome::Quit) return 0;
    if (outcome == CommandLineOutcome::QuitFailed) return 1;
    RunGuarded([] { FillAboutWindow(); });

    fMain->show();
    app.exec();
    return 0;
}
