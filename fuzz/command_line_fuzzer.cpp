// ProcessCommandLine on random argument lists, with a random default profile
// and a random language file beside the executable. The application is made
// once; each input gets new windows and a new folder, so that it carries
// nothing from the input before and a crash input reproduces alone. The
// devices are a fixed list of the harness's own: listing the real ones
// (PipeWire's provider included) cost far more than the parsing it is here for.
// Input: the arguments one per line, then after a line "====" the profile
// (Lensora.ini, also as p.ini), then after another "====" the bytes of l.lng.

#include "FuzzSupport.h"

#include "app/AppPaths.h"
#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "base/LensoraError.h"
#include "app/ProcessCommandLine.h"
#include "app/uMain.h"
#include "settings/SettingsMain.h"
#include "support/NullCaptureBackend.h"

#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

QTemporaryDir *folder = nullptr;

// Two cameras, as the virtual ones are listed: profiles and overrides that
// name a device or a format find one.
std::vector<CaptureDevice> Devices() {
    return {{QStringLiteral("Virtual Camera 1"),
             {{QStringLiteral("YUY2"), 640, 480, 16, false, 30, 1},
              {QStringLiteral("YUY2"), 720, 576, 16, true, 25, 1},
              {QStringLiteral("MJPG"), 1920, 1080, 24, false, 30, 1}}},
            {QStringLiteral("Virtual Camera 2"), {{QStringLiteral("NV12"), 1280, 720, 12, false, 10, 1}}}};
}

QString Path(const char *name) { return folder->filePath(QString::fromLatin1(name)); }

// Writes `bytes` to the file, or removes it when there are none.
void Place(const char *name, const QByteArray *bytes) {
    QFile file(Path(name));
    if (!bytes) {
        file.remove();
        return;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(*bytes) != bytes->size())
        fuzz::Fail("cannot write the harness's own file", Path(name).toStdString());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    (void)argc;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int appArgc = 1;
    static char *appArgv[] = {(*argv)[0], nullptr};
    new LensoraApplication(appArgc, appArgv);   // lives as long as the process
    LensoraApplication::SetErrorPresenter([](const QString &) {});
    SetCaptureBackendMakerForTests([](FrameHandler, StreamErrorHandler) {
        auto backend = std::make_unique<NullCaptureBackend>();
        backend->devices = Devices();
        return backend;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    QTemporaryDir own;
    folder = &own;
    // Language names in a profile are relative to the current folder; the
    // language dump goes beside the executable, which is in this folder too.
    QDir::setCurrent(own.path());
    SetExecutablePathForTests(Path("Lensora"));
    CreateWindows();
    const QList<QByteArray> chunks = fuzz::Bytes(data, size).split('\n');
    QStringList arguments{Path("Lensora")};
    QByteArray profile, language;
    int part = 0;
    for (const QByteArray &line : chunks) {
        if (line == "====" || line == "====\r") {
            ++part;
            continue;
        }
        if (part == 0) arguments << QString::fromUtf8(line);
        else if (part == 1) profile += line + '\n';
        else language += line + '\n';
    }
    Place("Lensora.ini", part >= 1 ? &profile : nullptr);
    Place("p.ini", part >= 1 ? &profile : nullptr);
    Place("l.lng", part >= 2 ? &language : nullptr);

    CommandLineOutcome outcome = CommandLineOutcome::Run;
    try {
        outcome = ProcessCommandLine(arguments, Path("Lensora"));
    } catch (const LensoraError &) {
        // Reported to the user by the general error handler; the program goes on.
        outcome = CommandLineOutcome::Run;
    }
    if (outcome == CommandLineOutcome::Run) {
        const QString &profileName = fMain->ProfileFileName;
        FUZZ_CHECK(profileName.startsWith(folder->path() + u'/'), fuzz::Quoted(profileName));
    }
    FUZZ_CHECK(FormSettings->sg->rowCount() <= 1000, std::to_string(FormSettings->sg->rowCount()));
    QCoreApplication::processEvents();
    DestroyWindows();
    QDir::setCurrent(QDir::tempPath());   // out of the folder before it goes
    folder = nullptr;
    return 0;
}
