#include "app/PlatformChoice.h"

#include "app/CommandLine.h"

#include <QtGlobal>

DisplayEnvironment ProcessDisplayEnvironment() {
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("WAYLAND_DISPLAY")};
}

PlatformChoice ChoosePlatform(const DisplayEnvironment &environment, const QStringList &arguments) {
    if (!environment.qtPlatform.isEmpty()) return {};
    if (!environment.x11Display.isEmpty() || !environment.waylandDisplay.isEmpty()) return {};
    if (ReadCommandLine(arguments).Unattended()) return {QString::fromLatin1(kOffscreenPlatform), false};
    return {QString(), true};
}
