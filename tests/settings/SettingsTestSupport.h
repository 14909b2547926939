#pragma once
// The settings window filled with the built-in values and labels and shown
// (offscreen), and mouse input sent where a user would click on its grid.

#include "QStringPrinter.h"
#include "app/AppWindows.h"
#include "settings/SettingsGrid.h"
#include "settings/SettingsMain.h"
#include "support/WindowsFixture.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTableWidget>

class SettingsWindowFixture : public WindowsFixture {
protected:
    void SetUp() override {
        WindowsFixture::SetUp();
        FormSettings->FillValueColumn(FormSettings->DefaultSettings);
        FormSettings->FillLabelColumn(FormSettings->Memo3);
        FormSettings->sg->setColumnWidth(1, 140);   // as the default profile has it
        FormSettings->show();
    }

    static SettingsGrid *Grid() { return static_cast<SettingsGrid *>(FormSettings->sg); }
    static QString Cell(int row, int col = 1) {
        const QTableWidgetItem *item = FormSettings->sg->item(row, col);
        return item ? item->text() : QStringLiteral("<none>");
    }
    static void SetCell(int row, const QString &text) { FormSettings->sg->item(row, 1)->setText(text); }

    // A point of the grid's viewport in the grid's own coordinates.
    static QPoint InGrid(QPoint viewportPoint) { return Grid()->viewport()->mapTo(Grid(), viewportPoint); }
    static QPoint CellCentre(int row, int col) {
        return InGrid(Grid()->visualRect(Grid()->model()->index(row, col)).center());
    }

    // Sends one mouse event to the widget under `inGrid`, as the window
    // system would.
    static void Mouse(QEvent::Type type, QPoint inGrid, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget *target = Grid()->childAt(inGrid);
        if (!target) target = Grid();
        const QPointF local = target->mapFrom(Grid(), inGrid);
        QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, modifiers);
        QCoreApplication::sendEvent(target, &event);
    }
    static void Click(QPoint inGrid, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Mouse(QEvent::MouseButtonPress, inGrid, Qt::LeftButton, Qt::LeftButton, modifiers);
        Mouse(QEvent::MouseButtonRelease, inGrid, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    static void DoubleClick(QPoint inGrid) {
        Click(inGrid);
        Mouse(QEvent::MouseButtonDblClick, inGrid, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, inGrid, Qt::LeftButton, Qt::NoButton);
    }
};
