// The parameter table as the settings grid holds it: row numbers in column 0,
// values in column 1, labels in column 2.

#include "app/ParameterRows.h"
#include "settings/SettingsGrid.h"
#include "settings/SettingsMain.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace {
constexpr int kCommentColumnMargin = 50;

QTableWidgetItem *TextItem(const QString &text, bool editable) {
    auto *item = new QTableWidgetItem(text);
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QStringList Column(const QTableWidget &grid, int col) {
    QStringList texts;
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QTableWidgetItem *item = grid.item(row, col);
        texts << (item ? item->text() : QString());
    }
    return texts;
}
}  // namespace

void TFormSettings::FillValueColumn(const QStringList &values) {
    sg->setRowCount(static_cast<int>(values.size()));
    for (int row = 0; row < values.size(); ++row) {
        sg->setItem(row, kNumberColumn, TextItem(QString::number(row), false));
        sg->setItem(row, kValueColumn, TextItem(values[row], row > 0));
    }
}

void TFormSettings::FillLabelColumn(const QStringList &labels) {
    const int rows = std::min(sg->rowCount(), static_cast<int>(labels.size()));
    for (int row = 0; row < rows; ++row) sg->setItem(row, kLabelColumn, TextItem(labels[row], row > 0));
}

QStringList TFormSettings::ValueColumn() const { return Column(*sg, kValueColumn); }

QStringList TFormSettings::LabelColumn() const { return Column(*sg, kLabelColumn); }

int TFormSettings::RowCount() const { return sg->rowCount(); }

QString TFormSettings::Value(int row) const {
    const QTableWidgetItem *item = sg->item(row, kValueColumn);
    return item ? item->text() : QString();
}

void TFormSettings::SetValue(int row, const QString &text) {
    if (row < 0 || row >= sg->rowCount()) return;
    if (QTableWidgetItem *item = sg->item(row, kValueColumn)) {
        item->setText(text);
    } else {
        sg->setItem(row, kValueColumn, new QTableWidgetItem(text));
    }
}

void TFormSettings::SetLabels(const QStringList &labels) {
    // Fewer labels than parameter rows leave those rows in place, unlabelled
    // and so hidden: their values stay, the language file's path among them.
    const int before = sg->rowCount();
    const int rows = std::max(static_cast<int>(labels.size()), std::min(before, kParameterRowCount));
    sg->setRowCount(rows);
    // A row the grid gains has its number, and an empty value that the
    // accessors read as the row's default.
    for (int row = before; row < rows; ++row) {
        sg->setItem(row, kNumberColumn, TextItem(QString::number(row), false));
        sg->setItem(row, kValueColumn, TextItem(QString(), row > 0));
    }
    Memo3 = labels;
    FillLabelColumn(Memo3);
    for (int row = static_cast<int>(labels.size()); row < rows; ++row)
        sg->setItem(row, kLabelColumn, TextItem(QString(), true));
    FitCommentColumn();
}

void TFormSettings::ShowAllRows() {
    const int height = sg->verticalHeader()->defaultSectionSize();
    for (int row = 0; row < sg->rowCount(); ++row) {
        if (!sg->isRowHidden(row) && sg->rowHeight(row) > 0) continue;
        sg->showRow(row);
        sg->setRowHeight(row, height);
    }
}

void TFormSettings::HideUnlabelledRows() {
    for (int row = 0; row < sg->rowCount(); ++row) {
        const QTableWidgetItem *label = sg->item(row, kLabelColumn);
        if (!label || label->text().isEmpty()) sg->hideRow(row);   // blanks are a label
    }
}

int TFormSettings::ValueColumnWidth() const { return sg->columnWidth(kValueColumn); }

void TFormSettings::SetValueColumnWidth(int width) {
    sg->setColumnWidth(kValueColumn, width);
    FitCommentColumn();
}

void TFormSettings::FitCommentColumn() {
    const int width = this->width() - sg->columnWidth(kNumberColumn) - sg->columnWidth(kValueColumn) -
                      kCommentColumnMargin;
    // A window narrower than the first two columns hides the label column.
    sg->setColumnWidth(kLabelColumn, std::max(width, 0));
}
