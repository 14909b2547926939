// The settings grid's drawing and its value choosers.

#include "base/IntegerSyntax.h"
#include "app/ParamAccess.h"
#include "settings/CellValues.h"
#include "settings/SettingsGrid.h"
#include "settings/SettingsMain.h"
#include "settings/ValueChoosers.h"
#include "settings/uASCIICodeDialog.h"

#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>

namespace {

constexpr int kSwatchWidth = 9;
constexpr int kDefaultFontSize = 8;

QString CellText(const QTableWidget &grid, int col, int row) {
    const QTableWidgetItem *item = grid.item(row, col);
    return item ? item->text() : QString();
}

// An open in-place editor of the cell follows the new text (the view updates
// it when the item changes).
void SetCellText(QTableWidget &grid, int col, int row, const QString &text) {
    if (QTableWidgetItem *item = grid.item(row, col)) {
        item->setText(text);
    } else {
        grid.setItem(row, col, new QTableWidgetItem(text));
    }
}

}  // namespace

void PaintRowNumberCell(QPainter &painter, const QTableWidget &grid, int aCol, int aRow, const QStringList &colors,
                        const QRect &aRect) {
    QColor fill = grid.palette().color(QPalette::Base);
    if (aRow >= 0 && aRow < colors.size() && HoldsColorText(colors[aRow])) fill = ColorFromText(colors[aRow]);
    painter.fillRect(aRect, fill);
    painter.setPen(grid.palette().color(QPalette::Text));
    painter.setFont(grid.font());
    painter.drawText(aRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     CellText(grid, aCol, aRow));
}

void TFormSettings::sgDrawCell(QPainter &painter, int aCol, int aRow, const QRect &aRect, QStyle::State /*aState*/) {
    if (aCol == kNumberColumn) {
        PaintRowNumberCell(painter, *sg, aCol, aRow, mDefaultColors, aRect);
        return;
    }
    if (aCol == kValueColumn && aRow > 0) {
        const QString text = CellText(*sg, aCol, aRow);
        if (!HoldsColorText(text)) return;
        // The rectangle excludes the grid lines: the swatch ends at the line.
        const QRect swatch(aRect.right() - (kSwatchWidth - 1), aRect.top(), kSwatchWidth, aRect.height());
        painter.fillRect(swatch, ColorFromText(text));
    }
}

void TFormSettings::sgDblClick() { EditCellWithChooser(); }

void TFormSettings::sgClick(Qt::KeyboardModifiers shift) {
    if (shift.testFlag(Qt::AltModifier)) EditCellWithChooser();
}

void TFormSettings::EditCellWithChooser() {
    const int row = sg->currentRow();
    if (sg->currentColumn() != kValueColumn || row <= 0) return;
    const QString letter = row < mDialogList.size() ? mDialogList[row] : QString();
    const QString text = CellText(*sg, kValueColumn, row);
    const auto write = [this](int r, const QString &value) { SetCellText(*sg, kValueColumn, r, value); };
    ValueChoosers &choosers = Choosers();

    if (letter == u"K") {
        double value = StrToFloat(text);   // a cell that is no number opens nothing
        if (choosers.Calculate(value)) write(row, FloatToStr(value));
    } else if (letter == u"C") {
        if (!HoldsColorText(text)) return;
        QColor colour = ColorFromText(text);
        if (choosers.ChooseColor(colour)) write(row, ColorToText(colour));
    } else if (letter == u"F") {
        FontChoice font{text, std::nullopt, std::nullopt};
        if (choosers.ChooseFont(font)) write(row, font.name);
    } else if (letter == u"F2") {
        // Name in this row, size in the next, colour in the one after, as far
        // as the grid has those rows.
        const bool hasSizeRow = row + 1 < sg->rowCount();
        const bool hasColourRow = row + 2 < sg->rowCount();
        FontChoice font{text, kDefaultFontSize, QColor(Qt::black)};
        if (hasSizeRow) font.size = TryStrToInt(CellText(*sg, kValueColumn, row + 1)).value_or(kDefaultFontSize);
        if (hasColourRow) {
            const QString colour = CellText(*sg, kValueColumn, row + 2);
            if (HoldsColorText(colour)) font.colour = ColorFromText(colour);
        }
        if (choosers.ChooseFont(font)) {
            write(row, font.name);
            if (hasSizeRow && font.size) write(row + 1, QString::number(*font.size));
            if (hasColourRow && font.colour) write(row + 2, ColorToText(*font.colour));
        }
    } else if (letter == u"D" || letter == u"O" || letter == u"S") {
        QString path = text;
        const bool chosen = letter == u"D"   ? choosers.ChooseFolder(path)
                            : letter == u"O" ? choosers.ChooseFileToOpen(path)
                                             : choosers.ChooseFileToSave(path);
        if (chosen) write(row, path);
    } else if (letter == u"A") {
        KeyCodeDialogTexts &texts = SharedKeyCodeDialogTexts();
        texts.caption = GetLString(24);
        texts.keyButton = GetLString(25);
        texts.ok = GetLString(26);
        texts.cancel = GetLString(27);
        texts.waiting = GetLString(28);
        // Written on cancelling too: then it is the code that was read.
        write(row, choosers.ChooseKeyCodeText(text));
    } else {
        return;
    }

    // One column right and back: closes an open in-place editor, which now
    // holds the written text. Making the label column current scrolls it
    // into view; the grid goes back to where the user had it.
    const int scrolledTo = sg->horizontalScrollBar()->value();
    sg->setCurrentCell(row, kValueColumn + 1);
    sg->setCurrentCell(row, kValueColumn);
    sg->horizontalScrollBar()->setValue(scrolledTo);
}
