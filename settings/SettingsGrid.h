#pragma once
// The settings window's string grid. Row 0 and column 0 are ordinary cells
// (header and row numbers) that are never edited; Qt's own headers are hidden,
// so the grid keeps row 0 in view itself and sizes columns from borders in
// that row, as a fixed header row would.

#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <functional>

class QPainter;
class FrozenHeaderRow;

// The columns of the parameter table.
inline constexpr int kNumberColumn = 0;
inline constexpr int kValueColumn = 1;
inline constexpr int kLabelColumn = 2;
inline constexpr int kColumnCount = 3;

class SettingsGridDelegate;

class SettingsGrid : public QTableWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultColumnWidth = 25;
    static constexpr int kDefaultRowHeight = 14;
    // How far from a column's right border the pointer still grabs it.
    static constexpr int kBorderGrip = 3;

    explicit SettingsGrid(QWidget *parent = nullptr);
    ~SettingsGrid() override;

    // The window's handlers. onDrawCell runs after the grid has drawn a cell;
    // `rect` is the cell's area without its grid lines.
    std::function<void(QPainter &, int col, int row, const QRect &rect, QStyle::State state)> onDrawCell;
    std::function<void()> onDblClick;
    std::function<void(Qt::KeyboardModifiers)> onClick;

    // The column whose right border lies within kBorderGrip pixels of the
    // viewport's x, or -1.
    int ColumnBorderAt(int x) const;
    // Sets a column's width to that of its widest cell.
    void FitColumnToContents(int column);
    // True while an in-place editor is open.
    bool IsEditing() const { return state() == EditingState; }
    // Puts the text of an open in-place editor into its cell and closes the
    // editor, as Enter does. Commands that read the grid call it first.
    void CommitEdit();
    // The strip that keeps row 0 at the top while the rows scroll under it.
    QTableView *HeaderRow() const;

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    friend class FrozenHeaderRow;
    void UpdateHeaderRow();
    void HideScrollingRowsInHeader();
    void ReportClick(Qt::KeyboardModifiers modifiers);

    SettingsGridDelegate *delegate_ = nullptr;
    FrozenHeaderRow *headerRow_ = nullptr;
    Qt::KeyboardModifiers releaseModifiers_;
};

// Paints a cell the usual way, then lets the grid's onDrawCell add to it;
// the header row gets the look of a header (bold text on the button face).
// Row 0 and column 0 get no editor, whatever their items' flags say. Each view
// needs a delegate of its own: views that share one are each told of the
// other's editors.
class SettingsGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SettingsGridDelegate(SettingsGrid *grid, QObject *parent);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    // The editor made last, while it exists.
    QWidget *LastEditor() const { return lastEditor_; }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    SettingsGrid *grid_;
    mutable QPointer<QWidget> lastEditor_;
};
