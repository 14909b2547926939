/*
 * Reads and writes one column of the settings grid. A reader that finds an unusable value writes
 * the row's default into the cell and returns that, so reading can change the grid and refit the
 * label column. FormSettings must exist before any call here.
 */
#include "app/ParamAccess.h"

#include "app/AppWindows.h"
#include "base/IntegerSyntax.h"
#include "settings/SettingsMain.h"

#include <QTableWidget>

namespace {

constexpr int kValueColumn = 1;
constexpr int kLabelColumn = 2;
constexpr int kCommentColumnMargin = 50;

QTableWidget &Grid() { return *FormSettings->sg; }

bool HasRow(int row) { return row >= 0 && row < Grid().rowCount(); }

QString CellText(int row) {
    const QTableWidgetItem *item = Grid().item(row, kValueColumn);
    return item ? item->text() : QString();
}

// A write to a row the table does not have changes nothing.
void SetCellText(int row, const QString &text) {
    if (!HasRow(row)) return;
    if (QTableWidgetItem *item = Grid().item(row, kValueColumn)) {
        item->setText(text);
    } else {
        Grid().setItem(row, kValueColumn, new QTableWidgetItem(text));
    }
}

QString DefaultLine(int row) {
    const QStringList &defaults = FormSettings->DefaultSettings;
    return row >= 0 && row < defaults.size() ? defaults[row] : QString();
}

}  // namespace

int GetParamInt(int row) {
    if (!HasRow(row)) return kInvalidParam;
    // Text that is no integer and the marker value itself both count as invalid. In a row whose
    // default is text, such as "Lensora_*", the cell is reset to that default and the result is
    // still kInvalidParam.
    const int value = TryStrToInt(CellText(row)).value_or(kInvalidParam);
    if (value != kInvalidParam) return value;
    const QString fallback = DefaultLine(row);
    SetCellText(row, fallback);
    FitCommentColumn();
    return TryStrToInt(fallback).value_or(kInvalidParam);
}

QString GetParamText(int row) {
    if (!HasRow(row)) return DefaultLine(row);
    if (CellText(row).trimmed().isEmpty()) {
        SetCellText(row, DefaultLine(row));
        FitCommentColumn();
    }
    return CellText(row);
}

void SetParamInt(int row, int value) { SetParamText(row, QString::number(value)); }

void SetParamText(int row, const QString &text) {
    SetCellText(row, text);
    FitCommentColumn();
}

void FitCommentColumn() {
    QTableWidget &grid = Grid();
    // A width of 650 with first columns of 140 and 200 leaves 650 - 140 - 200 - 50 = 260.
    const int width = FormSettings->width() - grid.columnWidth(0) - grid.columnWidth(kValueColumn) -
                      kCommentColumnMargin;
    // A window narrower than the first two columns hides the label column.
    grid.setColumnWidth(kLabelColumn, std::max(width, 0));
}

QString GetLString(int n) {
    const QStringList &messages = FormSettings->mLStrings;
    // Message 1 is at index 0; 0, negative and too large numbers give the empty text.
    return n >= 1 && n <= messages.size() ? messages[n - 1] : QString();
}
