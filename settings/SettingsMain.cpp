#include "settings/SettingsMain.h"

#include "app/ParamAccess.h"
#include "app/ParameterRows.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTableWidget>

namespace {
constexpr int kDefaultColumnWidth = 25;
constexpr int kDefaultRowHeight = 14;

QTableWidgetItem *TextItem(const QString &text, bool editable) {
    auto *item = new QTableWidgetItem(text);
    if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}
}  // namespace

TFormSettings::TFormSettings(QWidget *parent)
    : QMainWindow(parent), ips(this, QStringLiteral("Height;Left;Top;Width")) {
    setObjectName(QStringLiteral("FormSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setGeometry(340, 0, 650, 395);

    sg = new QTableWidget(this);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setColumnCount(3);
    // Row 0 and column 0 are ordinary cells of the table, as the header row and
    // the row numbers are part of the parameter table's layout.
    sg->horizontalHeader()->hide();
    sg->verticalHeader()->hide();
    sg->horizontalHeader()->setMinimumSectionSize(0);
    sg->verticalHeader()->setMinimumSectionSize(0);
    sg->horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    sg->verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
    sg->setSelectionMode(QAbstractItemView::ContiguousSelection);
    setCentralWidget(sg);
    ips.onSavingProperties = [this](IniFile &ini) { ipsSavingProperties(ini); };

    DefaultSettings = DefaultSettingsLines();
    Memo3 = DefaultLabelLines();
    mDefaultColors = DefaultColourLines();
    mDialogList = DialogListLines();
    mDefaultConfig = DefaultConfigLines();
    mLStrings = EnglishMessageLines();

    FormCreate();
}

void TFormSettings::FormCreate() {}

void TFormSettings::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TFormSettings::FormResize() { FitCommentColumn(); }

void TFormSettings::FillValueColumn(const QStringList &values) {
    sg->setRowCount(static_cast<int>(values.size()));
    for (int row = 0; row < values.size(); ++row) {
        sg->setItem(row, 0, TextItem(QString::number(row), false));
        sg->setItem(row, 1, TextItem(values[row], row > 0));
    }
}

void TFormSettings::FillLabelColumn(const QStringList &labels) {
    const int rows = std::min(sg->rowCount(), static_cast<int>(labels.size()));
    for (int row = 0; row < rows; ++row) sg->setItem(row, 2, TextItem(labels[row], false));
}

QStringList TFormSettings::ValueColumn() const {
    QStringList values;
    for (int row = 0; row < sg->rowCount(); ++row) {
        const QTableWidgetItem *item = sg->item(row, 1);
        values << (item ? item->text() : QString());
    }
    return values;
}

QString TFormSettings::ChooseFileToOpen() {
    const QString name = QFileDialog::getOpenFileName(this, QString(), openDialogFileName_);
    if (!name.isEmpty()) openDialogFileName_ = name;
    return name;
}

QString TFormSettings::ChooseFileToSave() {
    const QString name = QFileDialog::getSaveFileName(this, QString(), saveDialogFileName_, QString(), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (!name.isEmpty()) saveDialogFileName_ = name;
    return name;
}
