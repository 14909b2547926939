/*
 * Checks which Qt platform is picked at start from the display environment and the command line. A
 * platform set by the user comes first, then an X display, then a Wayland display, and without any
 * of these the arguments decide. Runs that need no visible window, such as timed ones or the
 * device list, then go offscreen, while others report that there is no display. A separate check
 * tells whether the desktop session is a Wayland one, whatever platform was picked.
 */
#include "app/PlatformChoice.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformChoice, FromTheEnvironmentAndTheCommandLine) {
    // The fields are filled by position: the platform set by the user, the X display, the Wayland
    // display and the session type. Those left out stay empty.
    const DisplayEnvironment none{};
    const DisplayEnvironment x11{QString(), QStringLiteral(":0"), QString()};
    const DisplayEnvironment wayland{QString(), QString(), QStringLiteral("wayland-0")};
    const DisplayEnvironment xwayland{QString(), QStringLiteral(":1"), QStringLiteral("wayland-0"),
                                      QStringLiteral("wayland")};
    const DisplayEnvironment explicitWayland{QStringLiteral("wayland"), QStringLiteral(":1"),
                                             QStringLiteral("wayland-0")};
    const DisplayEnvironment explicitXcb{QStringLiteral("xcb"), QString(), QString()};
    const DisplayEnvironment explicitOffscreen{QStringLiteral("offscreen"), QStringLiteral(":0"), QString()};
    // An empty name without the noDisplay flag leaves the decision to Qt. With the flag it means
    // that nothing can be shown.
    const PlatformChoice qtChooses{};
    const PlatformChoice offscreen{QStringLiteral("offscreen"), false};
    const PlatformChoice xcb{QStringLiteral("xcb"), false};
    // Qt tries the names in this order, so Wayland is the fallback if xcb cannot start.
    const PlatformChoice xcbThenWayland{QStringLiteral("xcb;wayland"), false};
    const PlatformChoice noDisplay{QString(), true};

    struct Case {
        const char *what;
        DisplayEnvironment environment;
        QStringList arguments;
        PlatformChoice expected;
    };
    // Without a display the value of an option counts, not just its presence: "-screenshot=0" and
    // "-record=0" start no timed run and end in noDisplay, while "-screenshot=abc" falls back to a
    // delay and goes offscreen. Option names match in any letter case and with one or two dashes,
    // and the unknown "-x" does not keep the option after it from being read.
    const Case cases[] = {
        {"X display, plain start", x11, {}, xcb},
        {"X display, timed run", x11, {QStringLiteral("-screenshot=500")}, xcb},
        {"XWayland, plain start", xwayland, {}, xcbThenWayland},
        {"XWayland, device list", xwayland, {QStringLiteral("-list_devices")}, xcbThenWayland},
        {"Wayland display only, plain start", wayland, {}, qtChooses},
        {"Wayland display only, timed run", wayland, {QStringLiteral("-screenshot=500")}, qtChooses},
        {"no display, plain start", none, {QStringLiteral("-parameters=11=1")}, noDisplay},
        {"no display, timed run", none, {QStringLiteral("-screenshot=500")}, offscreen},
        {"no display, delay not a number (3000)", none, {QStringLiteral("-SCREENSHOT=abc")}, offscreen},
        {"no display, delay 0 arms no timer", none, {QStringLiteral("-screenshot=0")}, noDisplay},
        {"no display, recording of 1 s", none, {QStringLiteral("-record=1")}, offscreen},
        {"no display, recording of 3000000 s", none, {QStringLiteral("-record=3000000")}, offscreen},
        {"no display, recording of 0 s is none", none, {QStringLiteral("-record=0")}, noDisplay},
        {"no display, device list", none, {QStringLiteral("--List_Devices")}, offscreen},
        {"no display, dump", none, {QStringLiteral("-x"), QStringLiteral("-dump_default_language")}, offscreen},
        // the stop rule: this "-screenshot=" is never read
        {"no display, delay after the scan stopped", none,
         {QStringLiteral("-profile=a.ini"), QStringLiteral("-delimiters=;:"), QStringLiteral("-parameters=3:50"),
          QStringLiteral("unknown"), QStringLiteral("-screenshot=100")},
         noDisplay},
        {"the user's platform wins", explicitXcb, {}, qtChooses},
        {"the user's platform wins in a timed run", explicitXcb, {QStringLiteral("-screenshot=500")}, qtChooses},
        {"the user's offscreen with a display", explicitOffscreen, {}, qtChooses},
        {"the user's Wayland beside XWayland", explicitWayland, {}, qtChooses},
    };
    for (const Case &c : cases) {
        QStringList arguments = c.arguments;
        // The function takes the full argument list with the program at index 0. Without this
        // entry the first real option would take that place and be skipped.
        arguments.prepend(QStringLiteral("Lensora"));
        EXPECT_EQ(ChoosePlatform(c.environment, arguments), c.expected) << c.what;
    }
}

// The program's own path is no option, whatever it holds.
TEST(PlatformChoice, TheProgramPathIsNotAnArgument) {
    // Were the path searched for options, "-screenshot=5" would make this a timed run: offscreen,
    // with noDisplay false.
    EXPECT_TRUE(ChoosePlatform({}, {QStringLiteral("/opt/-screenshot=5/Lensora")}).noDisplay);
}

// A Wayland desktop is one by its display or by the session's type, also
// when the program runs on XWayland inside it.
TEST(PlatformChoice, WaylandSession) {
    struct Case {
        DisplayEnvironment environment;
        bool expected;
    };
    // Either sign is enough: a Wayland display with no session type, or the type "wayland" with
    // only an X display. In the last row the user's own choice of xcb does not change the answer.
    const Case cases[] = {
        {{}, false},
        {{QString(), QStringLiteral(":0"), QString(), QStringLiteral("x11")}, false},
        {{QString(), QStringLiteral(":0"), QString(), QStringLiteral("tty")}, false},
        {{QString(), QString(), QStringLiteral("wayland-0")}, true},
        {{QString(), QStringLiteral(":1"), QString(), QStringLiteral("wayland")}, true},
        {{QStringLiteral("xcb"), QStringLiteral(":1"), QStringLiteral("wayland-0")}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsWaylandSession(c.environment), c.expected)
            << c.environment.x11Display.toStdString() << " " << c.environment.waylandDisplay.toStdString() << " "
            << c.environment.sessionType.toStdString();
}

}  // namespace
