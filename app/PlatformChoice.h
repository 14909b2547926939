#pragma once
// Which GUI platform the program runs on, decided from the environment and the
// command line before the application object exists.

#include <QString>
#include <QStringList>

// The environment variables the decision reads.
struct DisplayEnvironment {
    QString qtPlatform;       // QT_QPA_PLATFORM: a choice made by the user, always kept
    QString x11Display;       // DISPLAY
    QString waylandDisplay;   // WAYLAND_DISPLAY
    QString sessionType;      // XDG_SESSION_TYPE
};

// A Wayland desktop, whether the program talks to it natively or through
// XWayland: the screen can then only be read through the desktop portal.
bool IsWaylandSession(const DisplayEnvironment &environment);

// This process's environment.
DisplayEnvironment ProcessDisplayEnvironment();

struct PlatformChoice {
    // The platform handed to Qt; empty leaves the choice to Qt (the user's
    // QT_QPA_PLATFORM, or the display's platform).
    QString platform;
    // No display, and the run needs one: the program says so and ends with
    // exit code 2 before Qt is started (which would abort).
    bool noDisplay = false;

    bool operator==(const PlatformChoice &) const = default;
};

inline constexpr const char *kOffscreenPlatform = "offscreen";
inline constexpr const char *kX11Platform = "xcb";
// Qt tries the platforms of a ";"-separated list in turn.
inline constexpr const char *kX11ThenWaylandPlatform = "xcb;wayland";

// With an X display (XWayland too) and no platform set by the user, X11:
// only there can the program place its windows and keep one above the
// others. Native Wayland stays the fallback when there is a Wayland display.
// Without a display, a run that no person takes part in (a timed run, the
// device list, the dump; see CommandLineOptions::Unattended), and interval
// shooting, go to Qt's offscreen platform; any other run has no display. An explicit
// QT_QPA_PLATFORM always wins. `arguments[0]` is the program itself.
PlatformChoice ChoosePlatform(const DisplayEnvironment &environment, const QStringList &arguments);
