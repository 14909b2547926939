// Bounds a window may take: a size the screens can show, a title bar the user
// can reach.

#include "platform/WindowBounds.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// Two screens side by side with their tops level; the second starts at x = 1280, where the first
// ends, and is 56 pixels taller.
const QRect kLeft(0, 0, 1280, 1024);
const QRect kRight(1280, 0, 1920, 1080);
// Left, top, right and bottom: the frame adds 2 to the width and 25 to the height.
const QMargins kFrame(1, 20, 1, 5);

TEST(WindowBounds, ASizeIsNoLargerThanTheDesktopWithItsFrame) {
    struct Case {
        const char *name;
        QSize asked;
        QList<QRect> screens;
        QSize expected;
    };
    // The largest size is the screens' bounding box plus the frame: 1280 + 2 = 1282 by 1024 + 25 =
    // 1049 for one screen, 3200 + 2 = 3202 by 1080 + 25 = 1105 for both. Width and height are
    // limited separately, 32767 is the ceiling in any case, and sizes of zero or less pass
    // unchanged.
    const Case cases[] = {
        {"what fits stays", {400, 300}, {kLeft}, {400, 300}},
        {"huge", {100000, 100000}, {kLeft}, {1282, 1049}},
        {"one side only", {5000, 200}, {kLeft}, {1282, 200}},
        {"two screens: their bounding box", {100000, 100000}, {kLeft, kRight}, {3202, 1105}},
        {"no screens: the platform's limit", {100000, 40000}, {}, {32767, 32767}},
        {"the limit beyond huge screens", {100000, 100000}, {QRect(0, 0, 40000, 40000)}, {32767, 32767}},
        {"nothing to grow", {-5, 0}, {kLeft}, {-5, 0}},
        {"the int range", {INT_MAX, INT_MAX}, {kLeft}, {1282, 1049}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShowableWindowSize(c.asked, c.screens, kFrame), c.expected);
    }
}

TEST(WindowBounds, ATitleBarOffEveryScreenMovesOntoTheNearestOne) {
    struct Case {
        const char *name;
        QPoint asked;
        QSize frame;
        QList<QRect> screens;
        QPoint expected;
    };
    const QSize window(652, 420);
    // A position is kept if the full height of the title bar and 40 pixels of its width are on the
    // screens. With a width of 652 the leftmost x is 40 - 652 = -612 and the rightmost 1280 - 40 =
    // 1240; the lowest y is 1024 - 20 = 1004. At (1000, 1050) the bar is below the first screen,
    // but 372 pixels of it lie on the second. A window 20 pixels wide has to show its whole width.
    const Case cases[] = {
        {"on the screen", {100, 100}, window, {kLeft}, {100, 100}},
        {"the title bar above the screen", {340, -20}, window, {kLeft}, {340, 0}},
        {"half the title bar above", {340, -10}, window, {kLeft}, {340, 0}},
        {"only the window's bottom on the screen", {10, 900}, window, {kLeft}, {10, 900}},
        {"the title bar below the screen", {10, 1010}, window, {kLeft}, {10, 1004}},
        {"far off to the bottom right", {100000, 100000}, window, {kLeft}, {1240, 1004}},
        {"a grip of the title bar left on the left", {-612, 50}, window, {kLeft}, {-612, 50}},
        {"all but a few pixels off to the left", {-640, 50}, window, {kLeft}, {-612, 50}},
        {"the int range", {INT_MIN, INT_MIN}, window, {kLeft}, {-612, 0}},
        {"on the second screen", {1500, 1050}, window, {kLeft, kRight}, {1500, 1050}},
        {"below the first screen, beside the second", {1000, 1050}, window, {kLeft, kRight}, {1000, 1050}},
        {"off both: the nearer", {4000, 500}, window, {kLeft, kRight}, {3160, 500}},
        {"a window narrower than the grip", {-30, 10}, {20, 40}, {kLeft}, {0, 10}},
        {"no screens: as asked", {-5000, -5000}, window, {}, {-5000, -5000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The 20 is the height of the title bar, the same as the top margin of kFrame.
        const QPoint at = TitleBarOnScreen(c.asked, c.frame, 20, c.screens);
        EXPECT_EQ(at, c.expected) << at.x() << "," << at.y();
    }
}

}  // namespace
