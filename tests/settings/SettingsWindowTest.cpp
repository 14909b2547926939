/*
 * Checks the settings window by its drawn pixels, its geometry and its answers to mouse, keyboard
 * and menu commands. Each test starts from the window that the fixture has filled and shown, with
 * column 1 set to 140 pixels, a width that several expected numbers rest on. Colours are read from
 * a picture of the whole grid, which does not follow later changes, so cell texts have to be set
 * before it is taken. Mouse events go to the child widget under the point, so those near the top
 * reach the header strip and not the grid's viewport.
 */
#include "SettingsTestSupport.h"

#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "localization/Language.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QApplication>
#include <QKeyEvent>

namespace {

class SettingsWindow : public SettingsWindowFixture {
protected:
    // The grid as drawn, and the place of a cell in that picture.
    static QImage Picture() { return Grid()->grab().toImage(); }
    // visualRect() answers in viewport coordinates while the picture covers the whole grid widget,
    // so the corner is moved by InGrid(); the size stays the same.
    static QRect CellInPicture(int row, int col) {
        const QRect r = Grid()->visualRect(Grid()->model()->index(row, col));
        return QRect(InGrid(r.topLeft()), r.size());
    }
};

TEST_F(SettingsWindow, CaptionBoundsAndLook) {
    EXPECT_EQ(FormSettings->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(FormSettings->pos(), QPoint(340, 0));   // the frame's place: the title bar on the screen
    EXPECT_EQ(FormSettings->size(), QSize(650, 395));
    EXPECT_TRUE(FormSettings->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(FormSettings->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(FormSettings->font().pixelSize(), 11);

    QTableWidget *sg = FormSettings->sg;
    EXPECT_EQ(sg->columnCount(), 3);
    EXPECT_EQ(sg->rowCount(), 26);
    EXPECT_EQ(sg->columnWidth(0), 25);
    // A new grid is needed here because the fixture has already widened column 1 of the window's
    // own grid to 140.
    SettingsGrid fresh;   // cells start at the default sizes
    fresh.setColumnCount(3);
    fresh.setRowCount(2);
    EXPECT_EQ(fresh.columnWidth(1), 25);
    EXPECT_EQ(fresh.rowHeight(1), 14);
    EXPECT_EQ(sg->rowHeight(7), 14);
    EXPECT_TRUE(sg->showGrid());
    EXPECT_EQ(sg->selectionMode(), QAbstractItemView::ContiguousSelection);

    QStringList items;
    for (const QAction *a : FormSettings->miAction->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text()) + (a->isVisible() ? "" : " (hidden)");
    // Hidden commands stay in the list with a mark, so the order and the visibility of the entries
    // are checked together.
    EXPECT_EQ(items, (QStringList{"Set Current", "Load Profile", "Save Profile", "Load Settings Only (hidden)",
                                  "Reset Settings Only (hidden)", "Reset Profile", "-", "Change Font (hidden)",
                                  "About (hidden)", "Close"}));
}

// Column 2 takes what the window's width leaves: 700 - 25 - 140 - 50 gives 485 in the second case,
// where the changed height plays no part.
TEST_F(SettingsWindow, ResizingFitsTheCommentColumn) {
    FormSettings->resize(600, 395);
    EXPECT_EQ(FormSettings->sg->columnWidth(2), 385);   // 600 - 25 - 140 - 50
    FormSettings->resize(700, 300);
    EXPECT_EQ(FormSettings->sg->columnWidth(2), 485);
}

TEST_F(SettingsWindow, RowNumberCellsShowTheRowColours) {
    // The picture holds only what is in view, so row 24 is scrolled in first; the assertion in the
    // loop stops the test if a row still lies outside.
    FormSettings->sg->scrollToItem(FormSettings->sg->item(24, 0));
    const QImage picture = Picture();
    const QColor background = FormSettings->sg->palette().color(QPalette::Base);
    ASSERT_EQ(background, QColor(Qt::white));
    struct Case {
        int row;
        QColor colour;
    };
    // Row 11 and the header row 0 have no colour of their own and expect the plain background.
    const Case cases[] = {
        {1, QColor(0xFF, 0x00, 0x00)}, {3, QColor(0xFF, 0xFF, 0x00)}, {11, background},
        {13, QColor(0x00, 0xFF, 0x00)}, {24, QColor(0x80, 0x80, 0xFF)}, {0, background},
    };
    for (const Case &c : cases) {
        const QRect cell = CellInPicture(c.row, 0);
        ASSERT_TRUE(picture.rect().contains(cell)) << c.row;
        // Right of the number, and the first two pixels before it.
        EXPECT_EQ(picture.pixelColor(cell.right() - 1, cell.center().y()), c.colour) << c.row;
        EXPECT_EQ(picture.pixelColor(cell.left(), cell.center().y()), c.colour) << c.row;
        EXPECT_EQ(picture.pixelColor(cell.left() + 1, cell.center().y()), c.colour) << c.row;
        // The number may use ten pixel columns, left + 2 to left + 11, over the full height; one
        // pixel that differs from the row colour is enough to show that something was drawn.
        bool numberDrawn = false;
        for (int x = cell.left() + 2; x < cell.left() + 12; ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y) numberDrawn |= picture.pixelColor(x, y) != c.colour;
        EXPECT_TRUE(numberDrawn) << c.row;
    }
}

TEST_F(SettingsWindow, ColourTextsGetASwatchAtTheRightEnd) {
    const QColor orange(0xFF, 0x80, 0x00);
    struct Case {
        int row;
        const char *text;
        bool swatch;
    };
    // A swatch needs six hex digits, in either case, with spaces around them ignored. Five or
    // seven digits give none, nor does "orange", which has six characters that are not all hex
    // digits.
    const Case cases[] = {
        {4, "FF8000", true}, {5, " ff8000 ", true}, {6, "FF800", false}, {7, "FF80001", false}, {8, "orange", false},
    };
    for (const Case &c : cases) SetCell(c.row, QString::fromLatin1(c.text));
    const QImage picture = Picture();
    for (const Case &c : cases) {
        const QRect cell = CellInPicture(c.row, 1);
        const int y = cell.center().y();
        const QColor expected = c.swatch ? orange : QColor(Qt::white);
        // Nine pixels wide, up to the grid line, the full height of the cell.
        for (int x = cell.right() - 8; x <= cell.right(); ++x) EXPECT_EQ(picture.pixelColor(x, y), expected) << c.text;
        EXPECT_EQ(picture.pixelColor(cell.right() - 4, cell.top()), expected) << c.text;
        EXPECT_EQ(picture.pixelColor(cell.right() - 4, cell.bottom()), expected) << c.text;
        // The tenth pixel from the right must not be orange, which limits the swatch to nine.
        EXPECT_NE(picture.pixelColor(cell.right() - 9, y), orange) << c.text;
    }
    // The header row has none.
    SetCell(0, QStringLiteral("FF8000"));
    const QRect header = CellInPicture(0, 1);
    // The grid is drawn again here, since the earlier picture was taken before the header got its
    // text.
    EXPECT_NE(Picture().pixelColor(header.right() - 4, header.center().y()), orange);
}

TEST_F(SettingsWindow, TheHeaderRowLooksLikeAHeader) {
    QTableWidget *sg = FormSettings->sg;
    const QColor face = sg->palette().color(QPalette::Button);
    // If both colours were white, the checks below could not tell the header from a data row.
    ASSERT_NE(face, QColor(Qt::white));
    const QImage picture = Picture();
    for (const int col : {1, 2}) {
        const QRect header = CellInPicture(0, col);
        EXPECT_EQ(picture.pixelColor(header.right() - 2, header.center().y()), face) << col;
        const QRect data = CellInPicture(5, col);
        // Twelve pixels from the right is left of where a swatch would begin.
        EXPECT_EQ(picture.pixelColor(data.right() - 12, data.center().y()), QColor(Qt::white)) << col;
    }
    // Its text is bold: the same text takes more room there than in a data row.
    SetCell(1, Cell(0));
    EXPECT_GT(sg->sizeHintForIndex(sg->model()->index(0, 1)).width(),
              sg->sizeHintForIndex(sg->model()->index(1, 1)).width());
}

TEST_F(SettingsWindow, FixedCellsAreNeverEdited) {
    QTableWidget *sg = FormSettings->sg;
    // The items themselves allow editing, so a refusal has to come from the grid and not from item
    // flags.
    sg->setItem(0, 2, new QTableWidgetItem(QStringLiteral("COMMENT")));   // editable flags of a plain item
    sg->setItem(5, 0, new QTableWidgetItem(QStringLiteral("5")));
    struct Case {
        int row, col;
        bool edited;
    };
    const Case cases[] = {{0, 0, false}, {0, 1, false}, {0, 2, false}, {5, 0, false}, {5, 1, true}, {5, 2, true}};
    for (const Case &c : cases) {
        sg->setCurrentCell(c.row, c.col);
        sg->editItem(sg->item(c.row, c.col));
        EXPECT_EQ(Grid()->IsEditing(), c.edited) << c.row << "," << c.col;
        // The target always differs from the cell just tried. Without this step the editor of cell
        // 5,1 could still be open when 5,2 is checked, and that check would prove nothing.
        sg->setCurrentCell(c.row == 0 ? 1 : 0, 0);   // leaves any editor
    }
}

TEST_F(SettingsWindow, HeaderRowStaysAtTheTop) {
    // Too low for all the rows, so that there is something to scroll; the assertion below makes
    // sure that the grid really moved.
    FormSettings->resize(650, 150);
    QTableWidget *sg = FormSettings->sg;
    sg->verticalScrollBar()->setValue(sg->verticalScrollBar()->maximum());
    ASSERT_GT(sg->verticalScrollBar()->value(), 0);

    // x = 60 lies in column 1, which runs from 25 to 165; y = 5 is inside the 14 pixel header row,
    // and y = 20, used further down, is below it.
    const QPoint top = InGrid(QPoint(60, 5));
    QWidget *under = sg->childAt(top);
    ASSERT_EQ(under, Grid()->HeaderRow()->viewport());
    // Model indexes are equal only when they belong to the same model, so this also shows that the
    // strip works on the grid's own model.
    EXPECT_EQ(Grid()->HeaderRow()->indexAt(under->mapFrom(sg, top)), sg->model()->index(0, 1));
    EXPECT_EQ(sg->childAt(InGrid(QPoint(60, 20))), sg->viewport());

    // A cell made current is brought out from under the header row.
    sg->setCurrentCell(1, 1);
    // The viewport continues beneath the strip, so a top of 0 would still be covered; the row is
    // clear only from the header's height on.
    EXPECT_GE(sg->visualRect(sg->model()->index(1, 1)).top(), sg->rowHeight(0));
    EXPECT_GT(sg->visualRect(sg->model()->index(1, 1)).top(), sg->visualRect(sg->model()->index(0, 1)).top());

    // A header row of height 0 is hidden with the strip.
    sg->setRowHeight(0, 0);
    EXPECT_TRUE(Grid()->HeaderRow()->isHidden());
    sg->setRowHeight(0, 14);
    EXPECT_FALSE(Grid()->HeaderRow()->isHidden());
}

// With a built-in language the rows without a label (16, 17 and 20 to 23)
// are hidden by the grid itself, and the keyboard passes over them.
TEST_F(SettingsWindow, HiddenRowsHaveHeightZero) {
    QTableWidget *sg = FormSettings->sg;
    SetLanguage(QStringLiteral("Eng"));
    const QList<int> unlabelled{16, 17, 20, 21, 22, 23};
    // The range includes the labelled rows 15, 18, 19 and 24, so hiding too much fails as well as
    // hiding too little.
    for (int row = 15; row <= 24; ++row) {
        const bool hidden = unlabelled.contains(row);
        EXPECT_EQ(sg->isRowHidden(row), hidden) << row;
        EXPECT_EQ(sg->rowHeight(row) == 0, hidden) << row;
    }
    // Rows 20 to 23 take no space: row 24 begins where row 19 ends.
    EXPECT_EQ(sg->rowViewportPosition(24), sg->rowViewportPosition(19) + sg->rowHeight(19));
    sg->setFocus();
    sg->setCurrentCell(19, 1);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(sg, &down);
    EXPECT_EQ(sg->currentRow(), 24);
}

TEST_F(SettingsWindow, ColumnBordersOfTheHeaderRowResizeAndFit) {
    QTableWidget *sg = FormSettings->sg;
    const int border = 25 + 140;   // right edge of column 1
    QWidget *strip = Grid()->HeaderRow()->viewport();

    Mouse(QEvent::MouseMove, InGrid(QPoint(border - 2, 5)), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(strip->cursor().shape(), Qt::SplitHCursor);
    Mouse(QEvent::MouseMove, InGrid(QPoint(border - 20, 5)), Qt::NoButton, Qt::NoButton);
    EXPECT_NE(strip->cursor().shape(), Qt::SplitHCursor);

    // The press lands one pixel right of the border, in column 2, yet drags column 1. Only the
    // distance moved counts: from 166 to 196 is 30, so 140 becomes 170.
    Mouse(QEvent::MouseButtonPress, InGrid(QPoint(border + 1, 5)), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, InGrid(QPoint(border + 31, 5)), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, InGrid(QPoint(border + 31, 5)), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(sg->columnWidth(1), 170);

    // The widest value is the date-time format; a double click on the border
    // fits the column to it, from wider and from narrower.
    const int text = sg->fontMetrics().horizontalAdvance(Cell(18));
    for (const int start : {400, 40}) {
        sg->setColumnWidth(1, start);
        // The border moves with the width under test: it is at 425 for 400 and at 65 for 40.
        const QPoint onBorder = InGrid(QPoint(25 + start, 5));
        Click(onBorder);
        Mouse(QEvent::MouseButtonDblClick, onBorder, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, onBorder, Qt::LeftButton, Qt::NoButton);
        // The fitted width must hold the whole text, with less than 30 pixels to spare; from 400
        // the column has to shrink, from 40 it has to grow.
        EXPECT_GE(sg->columnWidth(1), text) << start;
        EXPECT_LT(sg->columnWidth(1), text + 30) << start;
    }
}

TEST_F(SettingsWindow, ShowingAndHidingFollowTheCheckMark) {
    // The fixture leaves the window shown, so it is hidden first and the first trigger has to show
    // it.
    FormSettings->hide();
    QAction *show = fMain->acShowSettingsForm;
    show->trigger();
    EXPECT_TRUE(FormSettings->isVisible());
    EXPECT_TRUE(show->isChecked());
    show->trigger();
    EXPECT_FALSE(FormSettings->isVisible());
    EXPECT_FALSE(show->isChecked());

    show->trigger();
    const TFormSettings *window = FormSettings;
    FormSettings->close();   // the close box hides
    EXPECT_FALSE(FormSettings->isVisible());
    EXPECT_FALSE(show->isChecked());
    show->trigger();   // hidden, not destroyed: the same window shows again
    EXPECT_EQ(FormSettings, window);
    EXPECT_TRUE(FormSettings->isVisible());
    // Hides the window again, so that the next trigger shows it and the Close command has
    // something to hide.
    show->trigger();

    show->trigger();
    FormSettings->miClose->trigger();
    EXPECT_FALSE(FormSettings->isVisible());
    EXPECT_FALSE(fMain->miShowSettingsForm->isChecked());

    show->trigger();
    FormSettings->showMinimized();
    // On a window shown normally this trigger would hide it; on a minimized one it has to restore
    // it and keep the check mark.
    show->trigger();   // restores, and stays shown
    EXPECT_FALSE(FormSettings->isMinimized());
    EXPECT_TRUE(FormSettings->isVisible());
    EXPECT_TRUE(show->isChecked());
}

}  // namespace
