#pragma once
// The settings window. Its grid `sg` is the parameter table's only store, and
// its hidden lists hold the built-in data (defaults, labels, colours, chooser
// letters, the default profile text) and the message table.

#include "platform/IniPropStorage.h"

#include <QMainWindow>
#include <QStringList>
#include <QStyle>
#include <memory>

class QAction;
class QFrame;
class QGroupBox;
class QMenu;
class QPainter;
class QTableWidget;
class ValueChoosers;

class TFormSettings : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormSettings(QWidget *parent = nullptr);
    ~TFormSettings() override;

    // Components. sg is a SettingsGrid (settings/SettingsGrid.h).
    QTableWidget *sg = nullptr;
    IniPropStorage ips;
    // The hidden panel that holds the built-in text boxes; it takes no room.
    QFrame *Panel1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;   // "Default labels"
    QGroupBox *GroupBox4 = nullptr;   // "Default settings"
    // Menu "Action".
    QMenu *miAction = nullptr;
    QAction *miSetCurrentProfile = nullptr;
    QAction *miLoadProfile = nullptr;
    QAction *miSaveProfile = nullptr;
    QAction *miLoadSettingsOnly = nullptr;
    QAction *miResetSettingsOnly = nullptr;
    QAction *miResetProfile = nullptr;
    QAction *miBreak1 = nullptr;
    QAction *miChangeFont = nullptr;
    QAction *miAbout = nullptr;
    QAction *miClose = nullptr;

    // Hidden lists (one line per grid row where they describe rows).
    QStringList DefaultSettings;   // default values, line 0 "VALUES"
    QStringList Memo3;             // current labels, line 0 "COMMENT"
    QStringList mDefaultColors;    // row colours RRGGBB or empty
    QStringList mDialogList;       // chooser letters or empty
    QStringList mDefaultConfig;    // the default profile text
    QStringList mLStrings;         // message table: message n is line n-1
    QStringList mLDefaultSV;       // values as last read from or written to a profile
    QStringList settings1;         // staging copy for bulk grid fills and reads
    QStringList mLocalization;     // language working buffer

    // The window's open and save dialogs (OpenDialog1, SaveDialog1): no
    // filter, no default extension, no overwrite question; each starts with
    // the name it last held. The empty text when the user cancels.
    QString ChooseFileToOpen();
    QString ChooseFileToSave();
    // The same dialogs starting with `fileName`.
    QString ChooseFileToOpen(const QString &fileName);
    QString ChooseFileToSave(const QString &fileName);

    // The dialogs of the chooser letters (DialogChoosers unless replaced).
    ValueChoosers &Choosers();
    // Replaces them; nullptr goes back to the window's own dialogs.
    void SetValueChoosers(std::unique_ptr<ValueChoosers> choosers);

    // Puts the text of an open in-place editor of the grid into its cell and
    // closes the editor. Every command that reads the grid calls it first, so
    // the grid holds what was typed, as it would had Enter been pressed.
    void CommitOpenEdit();

    // Handlers defined in settings/.
    void FormCreate();
    void FormResize();
    void FormClose();
    void miCloseClick();

    // The grid (settings/SettingsGridHandlers.cpp).
    // After the grid's own drawing of a cell: row colours of column 0 and the
    // colour swatch of a value cell that holds a colour text.
    void sgDrawCell(QPainter &painter, int aCol, int aRow, const QRect &aRect, QStyle::State aState);
    void sgDblClick();
    // Opens the cell's chooser only while Alt is held.
    void sgClick(Qt::KeyboardModifiers shift);
    // The chooser of the current cell's row (mDialogList), filled from the
    // cell and written back on acceptance; raises LensoraError for a cell
    // that the "K" or "A" chooser cannot read.
    void EditCellWithChooser();

    // Handlers defined in app/ (profiles).
    void ipsSavingProperties(IniFile &ini);

    // The parameter table as the grid holds it (settings/SettingsTable.cpp);
    // nothing outside settings/ knows which column holds what.
    // Fills column 0 with "0".."n-1" and column 1 with `values`, setting the
    // row count to values.size(); labels in column 2 stay.
    void FillValueColumn(const QStringList &values);
    // Puts `labels` into column 2 from row 0 on, as far as the grid has rows.
    void FillLabelColumn(const QStringList &labels);
    // Column 1 of every row, header included.
    QStringList ValueColumn() const;
    // Column 2 of every row, header included.
    QStringList LabelColumn() const;
    int RowCount() const;
    // The value of a row; the empty text for a row the grid does not have.
    QString Value(int row) const;
    // A write to a row the grid does not have changes nothing.
    void SetValue(int row, const QString &text);
    // A language's labels: the grid gets one row per label (and keeps the
    // parameter rows it has beyond them, unlabelled), Memo3 and the label
    // column take them.
    void SetLabels(const QStringList &labels);
    // Hidden rows have height 0 and are hidden as the grid hides rows, so
    // that neither the keyboard nor an editor reaches them.
    void ShowAllRows();
    void HideUnlabelledRows();
    // The value column's width, as a profile stores it ("SGColumnWidth1").
    int ValueColumnWidth() const;
    void SetValueColumnWidth(int width);
    // The label column takes what the window leaves of its width.
    void FitCommentColumn();

protected:
    QString openDialogFileName_;
    QString saveDialogFileName_;

    void resizeEvent(QResizeEvent *event) override;
    // A key that the grid and the window's own commands leave unused runs
    // the main window's command of that key.
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateMenu();

    std::unique_ptr<ValueChoosers> choosers_;
};

// Paints a cell of column 0: filled with the row's colour from `colors` (or the
// grid's background), the row number 2 pixels from the left.
void PaintRowNumberCell(QPainter &painter, const QTableWidget &grid, int aCol, int aRow, const QStringList &colors,
                        const QRect &aRect);
