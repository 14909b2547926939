/*
 * Chooses the Qt platform by testing the user's setting, the X display and the Wayland display in
 * that order. The command line is parsed only when all three are empty, and then decides between
 * the offscreen platform and noDisplay.
 */
#include "app/PlatformChoice.h"

#include "app/CommandLine.h"

#include <QtGlobal>

DisplayEnvironment ProcessDisplayEnvironment() {
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("XDG_SESSION_TYPE")};
}

bool IsWaylandSession(const DisplayEnvironment &environment) {
    // The session type counts here even without WAYLAND_DISPLAY; ChoosePlatform does not look at
    // it.
    return !environment.waylandDisplay.isEmpty() || environment.sessionType == QLatin1String("wayland");
}

PlatformChoice ChoosePlatform(const DisplayEnvironment &environment, const QStringList &arguments) {
    if (!environment.qtPlatform.isEmpty()) return {};
    if (!environment.x11Display.isEmpty()) {
        const char *platform = environment.waylandDisplay.isEmpty() ? kX11Platform : kX11ThenWaylandPlatform;
        return {QString::fromLatin1(platform), false};
    }
    if (!environment.waylandDisplay.isEmpty()) return {};
    const CommandLineOptions options = ReadCommandLine(arguments);
    if (options.Unattended() || options.IntervalRun()) return {QString::fromLatin1(kOffscreenPlatform), false};
    return {QString(), true};
}
