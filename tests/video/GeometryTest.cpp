/*
 * Drives the main window through its menu actions and parameter rows, then checks the widgets and
 * the rows against each other. One test calls ScaledLength directly; the rest share a fixture that
 * loads the default rows, applies them and shows the window. Data runs both ways: ApplyParameters
 * carries rows into the window, while commands, moves and resizes write back into the rows. Window
 * events reach the rows only when the event loop runs, so the tests pump it before reading them.
 * Tag decides whether bounds are recorded at all, and applying sets it to 100.
 */
#include "app/AppWindows.h"
#include "app/ParamAccess.h"
#include "app/Profiles.h"
#include "app/uMain.h"
#include "video/VideoWindow.h"
#include "settings/SettingsMain.h"
#include "support/WindowsFixture.h"
#include "video/Placement.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <climits>
#include <QMenu>
#include <QMenuBar>

namespace {

TEST(ScaledLength, RoundsHalvesToEven) {
    struct Case {
        int length, scale, expected;
    };
    const Case cases[] = {
        {641, 50, 320},   // 320.5
        {480, 50, 240},
        {643, 50, 322},   // 321.5
        {640, 110, 704},
        {5, 10, 0},       // 0.5
        {15, 10, 2},      // 1.5
        {333, 33, 110},   // 109.89
        {650, 9, 58},     // 58.5, exactly
        {650, 1, 6},      // 6.5
        {-641, 50, -320}, // -320.5
        {-15, 10, -2},    // -1.5
        {INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, INT_MAX, INT_MIN},
        {640, -10, -64},
        {-480, 100, -480},
        {2000000000, 300, INT_MAX},   // clamped, never overflows
    };
    for (const Case &c : cases)
        EXPECT_EQ(ScaledLength(c.length, c.scale), c.expected) << c.length << " at " << c.scale << "%";
}

class Geometry : public WindowsFixture {
protected:
    // The order matters: the defaults must be in the rows before ApplyParameters reads them, and
    // the events queued by show() are handled here so that they cannot change rows in the middle
    // of a test.
    void SetUp() override {
        WindowsFixture::SetUp();
        FormSettings->FillValueColumn(FormSettings->DefaultSettings);
        fMain->ApplyParameters();
        fMain->show();
        QCoreApplication::processEvents();
    }
    static QSize Picture() { return fMain->VideoWindow->size(); }
    // Returns the whole list, not just a yes or no, so that a preset left checked beside the new
    // one fails the comparison.
    static QList<QAction *> CheckedScaleItems() {
        QList<QAction *> checked;
        for (QAction *a : fMain->miScale->actions())
            if (a->isChecked()) checked << a;
        return checked;
    }
};

TEST_F(Geometry, ScalePresetsAndSteps) {
    // No stream runs to supply a source size, so the test sets one; the expected picture sizes
    // below are percentages of 640x480.
    fMain->SourceWidth = 640;
    fMain->SourceHeight = 480;
    fMain->miScale50->trigger();
    EXPECT_EQ(fMain->ScalePercent, 50);
    EXPECT_EQ(Picture(), QSize(320, 240));
    EXPECT_EQ(CheckedScaleItems(), QList<QAction *>{fMain->miScale50});

    fMain->miScale100->trigger();
    // 100 + 10 gives 110, for which no preset exists, so no item may stay checked. The picture
    // becomes 640 * 110 / 100 = 704 by 480 * 110 / 100 = 528.
    fMain->miScalePlus10->trigger();
    EXPECT_EQ(fMain->ScalePercent, 110);
    EXPECT_TRUE(CheckedScaleItems().isEmpty());
    EXPECT_EQ(GetParamText(Row::Scale), QStringLiteral("110"));
    EXPECT_EQ(Picture(), QSize(704, 528));

    fMain->miScale00->trigger();
    EXPECT_EQ(Picture(), fMain->VideoBox->size());   // 0: the panel's size
    // The step counts from the stored 0, not from the size the panel happens to give, so the
    // result is -10.
    fMain->miScaleMinus10->trigger();
    EXPECT_EQ(fMain->ScalePercent, -10);
    EXPECT_EQ(Picture(), QSize(0, 0));     // below 0 nothing shows
    EXPECT_EQ(GetParamText(Row::Scale), QStringLiteral("-10"));
}

// Scale 0 fills the panel exactly, below the menu bar when there is one, so
// the whole frame is seen.
TEST_F(Geometry, ScaleZeroFillsThePanel) {
    fMain->miScale00->trigger();
    fMain->resize(500, 300);
    QCoreApplication::processEvents();
    EXPECT_LT(fMain->VideoBox->height(), 300);   // the menu bar takes its part
    EXPECT_EQ(Picture(), fMain->VideoBox->size());
    EXPECT_EQ(Picture().width(), 500);
    EXPECT_EQ(GetParamInt(Row::WindowWidth), 500);
    EXPECT_EQ(GetParamInt(Row::WindowHeight), 300);

    // Without a menu the panel, and the picture, take the whole window.
    SetParamInt(Row::Scale, 0);
    // Mode 0 hides the menu bar, which gives its height back to the panel.
    SetParamInt(Row::MenuMode, 0);
    fMain->ApplyParameters();
    QCoreApplication::processEvents();
    EXPECT_EQ(fMain->VideoBox->size(), fMain->size());
    EXPECT_EQ(Picture(), fMain->VideoBox->size());
}

// Steps stop at the int limits instead of overflowing.
TEST_F(Geometry, StepsSaturate) {
    struct Case {
        const char *what;
        // `row` is both where the start value goes and where the result is read. `step` matters to
        // the position commands only; the scale commands move by their own fixed 100.
        int row, start, step;
        QAction *command;
        int expected;
    };
    const Case cases[] = {
        {"+100", Row::Scale, INT_MAX, 20, fMain->miScalePlus100, INT_MAX},
        {"-100", Row::Scale, INT_MIN + 50, 20, fMain->miScaleMinus100, INT_MIN},
        {"right", Row::VideoX, INT_MAX - 5, 20, fMain->acStepRight, INT_MAX},
        {"left", Row::VideoX, INT_MIN + 5, 20, fMain->acStepLeft, INT_MIN},
        {"down", Row::VideoY, INT_MAX, INT_MAX, fMain->acStepDown, INT_MAX},
        {"up by a negative step", Row::VideoY, 10, INT_MIN, fMain->acStepUp, INT_MAX},
    };
    for (const Case &c : cases) {
        SetParamInt(Row::Step, c.step);
        SetParamInt(c.row, c.start);
        // Applying carries the start value from the row into the window before the command runs.
        fMain->ApplyParameters();
        c.command->trigger();
        EXPECT_EQ(GetParamInt(c.row), c.expected) << c.what;
        // The scale is also held in a member, which must saturate together with its row.
        if (c.row == Row::Scale) {
            EXPECT_EQ(fMain->ScalePercent, c.expected) << c.what;
        }
    }
}

TEST_F(Geometry, PositionCommands) {
    SetParamInt(Row::Step, 20);
    SetParamInt(Row::VideoX, 1);
    fMain->acStepRight->trigger();
    EXPECT_EQ(GetParamInt(Row::VideoX), 21);
    fMain->acStepDown->trigger();
    fMain->acStepDown->trigger();
    // The y row is not set in this test, so 41 also pins its default: 1 + 20 + 20.
    EXPECT_EQ(GetParamInt(Row::VideoY), 41);
    fMain->acStepLeft->trigger();
    fMain->acStepUp->trigger();
    EXPECT_EQ(fMain->VideoWindow->pos(), QPoint(1, 21));
    fMain->acTopLeft->trigger();
    EXPECT_EQ(fMain->VideoWindow->pos(), QPoint(0, 0));

    // Centring truncates toward zero and uses the picture's current size.
    struct Case {
        int boxWidth, boxHeight, row5, row6;
    };
    // Each offset is (box - picture) / 2 with a 640x480 picture: 321 - 640 = -319, halved to
    // -159.5 and cut to -159. A picture larger than its box gets a negative offset and so
    // overhangs on both sides.
    const Case cases[] = {{320, 180, -160, -150}, {321, 180, -159, -150}, {700, 500, 30, 10}};
    for (const Case &c : cases) {
        fMain->VideoWindow->resize(640, 480);
        fMain->VideoBox->resize(c.boxWidth, c.boxHeight);
        fMain->acCenter->trigger();
        EXPECT_EQ(GetParamInt(Row::VideoX), c.row5) << c.boxWidth;
        EXPECT_EQ(GetParamInt(Row::VideoY), c.row6) << c.boxWidth;
    }
}

TEST_F(Geometry, BoundsAreRecordedOnlyOnceApplied) {
    EXPECT_EQ(fMain->Tag, 100);
    fMain->move(150, 160);
    QCoreApplication::processEvents();
    EXPECT_EQ(GetParamInt(Row::WindowX), 150);
    EXPECT_EQ(GetParamInt(Row::WindowY), 160);

    // With Tag at 0 a resize must not reach the rows; the apply further down has to set it back to
    // 100.
    fMain->Tag = 0;
    fMain->resize(444, 333);
    QCoreApplication::processEvents();
    EXPECT_NE(GetParamInt(Row::WindowWidth), 444);

    SetParamInt(Row::WindowWidth, 410);
    SetParamInt(Row::WindowHeight, 310);
    fMain->ApplyParameters();
    EXPECT_EQ(fMain->size(), QSize(410, 310));
    EXPECT_EQ(fMain->Tag, 100);
}

// Rows asking for more than the screens can show: the window gets what they
// can, the rows keep what they say, through showing and closing, until the
// window gets bounds of its own.
TEST_F(Geometry, RowsBeyondTheScreensKeepTheirValues) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char *name;
        int width, height, x, y;
    };
    const Case cases[] = {
        {"huge", 100000, 100000, 100, 100},
        {"far off", 300, 200, 100000, -100000},
        {"the int range", INT_MAX, INT_MAX, INT_MIN, INT_MAX},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Hidden first, so that each case goes through a fresh apply and show.
        fMain->hide();
        SetParamInt(Row::WindowWidth, c.width);
        SetParamInt(Row::WindowHeight, c.height);
        SetParamInt(Row::WindowX, c.x);
        SetParamInt(Row::WindowY, c.y);
        fMain->ApplyParameters();
        fMain->show();
        QCoreApplication::processEvents();
        EXPECT_LE(fMain->width(), screen.width() + 100);
        EXPECT_LE(fMain->height(), screen.height() + 100);
        // Only the top pixel row of the frame is tested: a window whose lower part alone is on the
        // screen would pass a plain overlap check, yet leave nothing to drag it by.
        const QRect frame = fMain->frameGeometry();
        EXPECT_TRUE(screen.intersects(QRect(frame.topLeft(), QSize(frame.width(), 1)))) << fMain->x() << "," << fMain->y();
        fMain->RecordBounds();   // as closing does
        EXPECT_EQ(GetParamInt(Row::WindowWidth), c.width);
        EXPECT_EQ(GetParamInt(Row::WindowHeight), c.height);
        EXPECT_EQ(GetParamInt(Row::WindowX), c.x);
        EXPECT_EQ(GetParamInt(Row::WindowY), c.y);
    }
    fMain->setGeometry(120, 130, 400, 300);   // the user's own
    QCoreApplication::processEvents();
    EXPECT_EQ(GetParamInt(Row::WindowWidth), 400);
    EXPECT_EQ(GetParamInt(Row::WindowHeight), 300);
    // Compared with x() and y(), not 120 and 130: setGeometry places the client area, while these
    // include the frame.
    EXPECT_EQ(GetParamInt(Row::WindowX), fMain->x());
    EXPECT_EQ(GetParamInt(Row::WindowY), fMain->y());
}

TEST_F(Geometry, Borders) {
    struct Case {
        const char *row16;
        bool frameless;
    };
    // "2" counts as frameless like "0", and text that is no number keeps the borders. "x" comes
    // last so that the toggle below starts from a window with borders.
    for (const Case &c : {Case{"2", true}, Case{"1", false}, Case{"0", true}, Case{"x", false}}) {
        SetParamText(Row::Borders, QString::fromUtf8(c.row16));
        fMain->ApplyParameters();
        EXPECT_EQ(fMain->windowFlags().testFlag(Qt::FramelessWindowHint), c.frameless) << c.row16;
        EXPECT_EQ(fMain->miDisplayFormBorders->isChecked(), !c.frameless) << c.row16;
    }
    // Qt hides a widget when its window flags change, so the toggle has to show the window again,
    // and at the same place.
    const QPoint where = fMain->pos();
    fMain->miDisplayFormBorders->trigger();
    EXPECT_TRUE(fMain->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(GetParamInt(Row::Borders), 0);
    EXPECT_EQ(fMain->pos(), where);
    EXPECT_TRUE(fMain->isVisible());
    EXPECT_EQ(fMain->acStart->data().toInt(), 0);   // stopped stays stopped
    fMain->miDisplayFormBorders->trigger();
    EXPECT_EQ(GetParamInt(Row::Borders), 1);
}

TEST_F(Geometry, MenuModes) {
    const int commands = static_cast<int>(fMain->miMainMenu->actions().size());
    // Guards the comparisons below, which would prove little with an almost empty menu.
    ASSERT_GT(commands, 10);
    struct Case {
        int mode;
        bool menuShown;
        bool popupTakesCommands;
    };
    // The mode works as two bits: 1 shows the main menu, 2 lets the popup take the commands, and 3
    // does both.
    for (const Case &c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
        SetParamInt(Row::MenuMode, c.mode);
        fMain->ApplyParameters();
        EXPECT_EQ(fMain->miMainMenu->menuAction()->isVisible(), c.menuShown) << c.mode;
        EXPECT_EQ(fMain->miMainMenu->actions().size(), commands) << c.mode;   // the apply brings them back
        // The commands are moved, not copied: in modes 2 and 3 the main menu is empty while the
        // popup holds them.
        fMain->pm1Popup();
        EXPECT_EQ(fMain->pm1->actions().size(), c.popupTakesCommands ? commands : 0) << c.mode;
        EXPECT_EQ(fMain->miMainMenu->actions().isEmpty(), c.popupTakesCommands) << c.mode;
        if (c.popupTakesCommands) {
            EXPECT_EQ(fMain->pm1->actions().constFirst(), fMain->miAbout);   // in their order
            // Opening the main menu takes the commands back from the popup.
            fMain->miMainMenuClick();
            EXPECT_EQ(fMain->miMainMenu->actions().size(), commands) << c.mode;
            EXPECT_TRUE(fMain->pm1->actions().isEmpty());
        }
    }
}

}  // namespace
