/*
 * Builds the two texts that RunLensora prints for --help and --version before it chooses a
 * platform or makes a window, so both work without a display. Nothing here prints or keeps state:
 * each function returns a QString, which the caller converts to the local 8-bit encoding and
 * writes to standard output.
 */
#include "app/Usage.h"

#include "about/UpdateCheck.h"

// The adjacent literals join into one string, so each line needs its own \n. The single %1 near
// the end takes the path; a literal percent sign followed by a digit elsewhere in the text would
// be read as a place marker too, and arg() fills the lowest-numbered one. The exit codes are
// written out by hand and have to agree with kExitSuccess, kExitFailed and kExitNoDisplay in
// app/Startup.h.
QString UsageText(const QString &profilePath) {
    return QStringLiteral(
               "Usage: Lensora [OPTION]...\n"
               "A camera viewer that takes snapshots and recordings.\n"
               "\n"
               "  -profile=NAME          use the profile NAME of the profile folder\n"
               "  -parameters=ROW=VALUE&ROW=VALUE\n"
               "                         override parameter rows for this run\n"
               "  -delimiters=PV         the separators of -parameters= (P between items, V in them)\n"
               "  -screenshot=MS         MS milliseconds after the window shows, take one shot run and quit\n"
               "  -record=SECONDS        record SECONDS seconds of the live view into one file and quit\n"
               "  --interval=SECONDS     repeat the shot run every SECONDS (fractions allowed)\n"
               "  --count=N              end after N runs of --interval= (0: run until closed)\n"
               "  --timelapse=FPS        with --interval=, put the camera frames of the runs into one\n"
               "                         Matroska file played at FPS frames a second\n"
               "  --no-save              do not write the profile at exit\n"
               "  --control=NAME=VALUE   set the camera's control NAME to VALUE once its stream has\n"
               "                         started, for this run only (repeatable)\n"
               "  -list_devices          print every video input device and its formats, and quit\n"
               "  -list_devices --controls\n"
               "                         the same, with each camera's controls under its formats\n"
               "  -dump_default_language write the English language text to CurrentLanguage.lng, and quit\n"
               "  -h, --help             print this help, and quit\n"
               "  --version              print the version, and quit\n"
               "\n"
               "Options match anywhere in an argument, in any letter case. A run that ends by\n"
               "itself prints the absolute path of every file it writes on standard output,\n"
               "one a line, and its errors on standard error. Shots of one run named alike\n"
               "get -2, -3, ... before the extension.\n"
               "\n"
               "Exit codes:\n"
               "  0  success (a timed run wrote every shot, without an error)\n"
               "  1  a timed run, the dump or the device list failed, or an option is wrong\n"
               "  2  no display, for a run that needs one\n"
               "\n"
               "Default profile: %1\n")
        .arg(profilePath);
}

// The line break belongs to the text because the caller prints with fputs, which adds none.
QString VersionText() { return QStringLiteral("Lensora %1\n").arg(QString::fromLatin1(kProductVersion)); }
