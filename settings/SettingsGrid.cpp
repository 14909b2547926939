/*
 * Keeps row 0 in place by laying a second view of the same model over the top of the viewport.
 * Column widths, the height of row 0 and the horizontal position flow from the grid to that strip
 * through UpdateHeaderRow; a border drag in the strip resizes the grid's column, and the change
 * comes back by the sectionResized signal. Clicks in either view end in ReportClick, double clicks
 * on cells in onDblClick. Each view's delegate paints a cell and then calls the grid's onDrawCell.
 */
#include "settings/SettingsGrid.h"

#include "app/LensoraApplication.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

// A second view of the same model and selection, laid over the top of the
// grid's viewport and showing only row 0, so the header row stays in place
// while the other rows scroll under it. Column borders are grabbed here.
class FrozenHeaderRow : public QTableView {
public:
    explicit FrozenHeaderRow(SettingsGrid *grid) : QTableView(grid), grid_(grid) {
        setObjectName(QStringLiteral("sgHeaderRow"));
        setModel(grid->model());
        // Has to follow setModel, which gives the view a fresh selection model of its own. With
        // the shared one, pressing a header cell also moves the grid's current cell.
        setSelectionModel(grid->selectionModel());
        setItemDelegate(new SettingsGridDelegate(grid, this));
        horizontalHeader()->hide();
        verticalHeader()->hide();
        horizontalHeader()->setMinimumSectionSize(0);
        verticalHeader()->setMinimumSectionSize(0);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setSelectionMode(grid->selectionMode());
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFocusPolicy(Qt::NoFocus);   // keys stay with the grid
        viewport()->setMouseTracking(true);
        connect(this, &QAbstractItemView::clicked, grid, [this] { grid_->ReportClick(releaseModifiers_); });
    }

protected:
    void mousePressEvent(QMouseEvent *event) override {
        const int x = event->position().toPoint().x();
        if (event->button() == Qt::LeftButton) {
            // A press on a border is kept from the base class, so it neither selects a cell nor
            // leads to a click.
            sizingColumn_ = grid_->ColumnBorderAt(x);
            if (sizingColumn_ >= 0) {
                sizingFromX_ = x;
                sizingFromWidth_ = grid_->columnWidth(sizingColumn_);
                return;
            }
        }
        QTableView::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent *event) override {
        const int x = event->position().toPoint().x();
        if (sizingColumn_ >= 0) {
            // Worked out from the start of the drag, not from the last move. Grabbed at x 100 with
            // width 25, a pointer at 110 gives 25 + 110 - 100 = 35, and one at 60 gives -15, which
            // is held at 0.
            grid_->setColumnWidth(sizingColumn_, std::max(0, sizingFromWidth_ + x - sizingFromX_));
            return;
        }
        if (grid_->ColumnBorderAt(x) >= 0) {
            viewport()->setCursor(Qt::SplitHCursor);
        } else {
            viewport()->unsetCursor();
        }
        QTableView::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override {
        if (sizingColumn_ >= 0) {
            sizingColumn_ = -1;
            return;
        }
        // Stored before the base call, which emits clicked from inside itself; that signal carries
        // no modifiers, so its handler reads them from here.
        releaseModifiers_ = event->modifiers();
        QTableView::mouseReleaseEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton) {
            const int column = grid_->ColumnBorderAt(event->position().toPoint().x());
            if (column >= 0) {
                // A double click on a border fits the column; it is no double
                // click on the grid's cells.
                grid_->FitColumnToContents(column);
                return;
            }
        }
        QTableView::mouseDoubleClickEvent(event);
        if (grid_->onDblClick) RunGuarded(grid_->onDblClick);
    }

    bool viewportEvent(QEvent *event) override {
        if (event->type() == QEvent::Leave && sizingColumn_ < 0) viewport()->unsetCursor();
        return QTableView::viewportEvent(event);
    }

    // The strip never scrolls vertically; the wheel scrolls the grid.
    void wheelEvent(QWheelEvent *event) override { QCoreApplication::sendEvent(grid_->viewport(), event); }

private:
    SettingsGrid *grid_;
    int sizingColumn_ = -1;
    int sizingFromX_ = 0;
    int sizingFromWidth_ = 0;
    Qt::KeyboardModifiers releaseModifiers_;
};

SettingsGrid::SettingsGrid(QWidget *parent) : QTableWidget(parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);   // a row of height 0 is hidden
    horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
    setShowGrid(true);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(false);
    delegate_ = new SettingsGridDelegate(this, this);
    setItemDelegate(delegate_);

    // Made after the grid's own setup, because its constructor reads the selection mode, model and
    // selection model from the grid.
    headerRow_ = new FrozenHeaderRow(this);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, headerRow_->horizontalScrollBar(), &QScrollBar::setValue);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { UpdateHeaderRow(); });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row) {
        if (row == 0) UpdateHeaderRow();
    });
    // The strip connected itself to the model when it was built, and slots run in order of
    // connection, so its headers already know the change here. If row 0 is removed, the hidden row
    // 1 takes its place and has to be shown.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model(), signal, this, [this] {
            HideScrollingRowsInHeader();
            UpdateHeaderRow();
        });
    connect(model(), &QAbstractItemModel::columnsInserted, this, [this] { UpdateHeaderRow(); });
    connect(model(), &QAbstractItemModel::modelReset, this, [this] {
        HideScrollingRowsInHeader();
        UpdateHeaderRow();
    });
    connect(this, &QAbstractItemView::clicked, this, [this] { ReportClick(releaseModifiers_); });
    UpdateHeaderRow();
}

QTableView *SettingsGrid::HeaderRow() const { return headerRow_; }

SettingsGrid::~SettingsGrid() {
    // The model outlives the frozen row while the children are deleted and
    // announces a reset on its way out: nothing may reach the row then.
    disconnect(model(), nullptr, this, nullptr);
    disconnect(horizontalHeader(), nullptr, this, nullptr);
    disconnect(verticalHeader(), nullptr, this, nullptr);
    headerRow_ = nullptr;
}

void SettingsGrid::HideScrollingRowsInHeader() {
    for (int row = 0; row < rowCount(); ++row) headerRow_->setRowHidden(row, row > 0);
}

void SettingsGrid::UpdateHeaderRow() {
    // The setters in the constructor can cause a layout pass before the strip exists.
    if (!headerRow_) return;
    const int height = rowCount() > 0 ? rowHeight(0) : 0;
    if (height <= 0) {
        headerRow_->hide();
        return;
    }
    for (int column = 0; column < columnCount(); ++column)
        if (headerRow_->columnWidth(column) != columnWidth(column)) headerRow_->setColumnWidth(column, columnWidth(column));
    headerRow_->setRowHeight(0, height);
    // Strip and viewport are both children of the grid, so the rectangle needs no mapping. Sharing
    // the left edge also makes an x in the strip valid for ColumnBorderAt.
    const QRect area = viewport()->geometry();
    headerRow_->setGeometry(area.left(), area.top(), area.width(), std::min(height, area.height()));
    // Comes after widths and geometry, as a scroll bar clamps its value to a range that depends on
    // both.
    headerRow_->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    headerRow_->show();
}

// Compares x with each column's right border, which moves with horizontal scrolling. Unscrolled
// widths 25, 0 and 25 give borders 25, 25 and 50: x 27 is 2 away from the first two, and the later
// one, column 1, wins.
int SettingsGrid::ColumnBorderAt(int x) const {
    int best = -1;
    int bestDistance = kBorderGrip + 1;
    for (int column = 0; column < columnCount(); ++column) {
        const int border = columnViewportPosition(column) + columnWidth(column);
        const int distance = std::abs(x - border);
        if (distance <= bestDistance) {   // of equal ones the last, so a column of width 0 can be reopened
            best = column;
            bestDistance = distance;
        }
    }
    // A distance of exactly kBorderGrip + 1 passes the comparison in the loop and is turned away
    // here: x 29 beside a single border at 25 is 4 away and yields -1.
    return bestDistance <= kBorderGrip ? best : -1;
}

// Only cells with text count, so a width still 0 after the loop marks an empty column. Row 0 is
// measured in bold, as the delegate's size hint goes through initStyleOption.
void SettingsGrid::FitColumnToContents(int column) {
    int width = 0;
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem *cell = item(row, column);
        if (cell && !cell->text().isEmpty())
            width = std::max(width, sizeHintForIndex(model()->index(row, column)).width());
    }
    // An empty column goes back to the default width; +1 for the grid line.
    setColumnWidth(column, width > 0 ? width + 1 : kDefaultColumnWidth);
}

void SettingsGrid::CommitEdit() {
    QWidget *editor = delegate_->LastEditor();
    // A closed editor is destroyed with a delay, so the pointer alone does not prove that editing
    // is under way.
    if (!IsEditing() || !editor) return;
    // The text has to reach the model before closeEditor releases the widget. NoHint keeps the
    // view from moving on to another cell.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void SettingsGrid::scrollTo(const QModelIndex &index, ScrollHint hint) {
    QTableWidget::scrollTo(index, hint);
    if (!index.isValid() || index.row() == 0 || headerRow_->isHidden()) return;
    // Keep the cell out from under the header row.
    const int covered = headerRow_->height() - rowViewportPosition(index.row());
    // The base class counts the area under the strip as visible. With a strip 14 high and the row
    // at y 4, covered is 10; scrolling back by 10 pixels puts the row at y 14, just below the
    // strip.
    if (covered > 0) verticalScrollBar()->setValue(verticalScrollBar()->value() - covered);
}

void SettingsGrid::mouseDoubleClickEvent(QMouseEvent *event) {
    QTableWidget::mouseDoubleClickEvent(event);
    // The base class may just have opened an in-place editor, so the handler has to expect one.
    if (onDblClick) RunGuarded(onDblClick);
}

void SettingsGrid::mouseReleaseEvent(QMouseEvent *event) {
    releaseModifiers_ = event->modifiers();
    QTableWidget::mouseReleaseEvent(event);
}

void SettingsGrid::ReportClick(Qt::KeyboardModifiers modifiers) {
    if (onClick) RunGuarded([&] { onClick(modifiers); });
}

void SettingsGrid::resizeEvent(QResizeEvent *event) {
    QTableWidget::resizeEvent(event);
    UpdateHeaderRow();
}

void SettingsGrid::updateGeometries() {
    QTableWidget::updateGeometries();
    UpdateHeaderRow();
}

SettingsGridDelegate::SettingsGridDelegate(SettingsGrid *grid, QObject *parent)
    : QStyledItemDelegate(parent), grid_(grid) {}

void SettingsGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.row() != 0) return;
    option->font.setBold(true);
    option->backgroundBrush = option->palette.button();
}

void SettingsGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const {
    QStyledItemDelegate::paint(painter, option, index);
    if (!grid_->onDrawCell) return;
    // The handler may change pen and font; without save and restore these would carry over to the
    // cells painted next.
    painter->save();
    grid_->onDrawCell(*painter, index.column(), index.row(), option.rect, option.state);
    painter->restore();
}

QWidget *SettingsGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const {
    if (index.row() == 0 || index.column() == 0) return nullptr;   // the fixed cells
    lastEditor_ = QStyledItemDelegate::createEditor(parent, option, index);
    return lastEditor_;
}
