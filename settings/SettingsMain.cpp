#include "settings/SettingsMain.h"

#include "app/AppPaths.h"
#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/ParameterRows.h"
#include "app/uMain.h"
#include "settings/SettingsGrid.h"
#include "settings/ValueChoosers.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QFrame>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>

#include <QFileDialog>
#include <QTableWidget>

TFormSettings::TFormSettings(QWidget *parent)
    : QMainWindow(parent), ips(this, QStringLiteral("Height;Left;Top;Width"), DefaultProfileFileName) {
    setObjectName(QStringLiteral("FormSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    move(340, 0);   // the frame's place, as a stored position means it: the title bar on the screen
    resize(650, 395);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(11);   // 8 points at 96 dpi
    setFont(small);

    // Row 0 and column 0 are ordinary cells of the table, as the header row and
    // the row numbers are part of the parameter table's layout.
    auto *grid = new SettingsGrid(this);
    sg = grid;
    sg->setObjectName(QStringLiteral("sg"));
    sg->setColumnCount(kColumnCount);
    sg->setColumnWidth(kValueColumn, 140);   // shows the default values whole, as the default profile does
    grid->onDrawCell = [this](QPainter &painter, int col, int row, const QRect &rect, QStyle::State state) {
        sgDrawCell(painter, col, row, rect, state);
    };
    grid->onDblClick = [this] { sgDblClick(); };
    grid->onClick = [this](Qt::KeyboardModifiers modifiers) { sgClick(modifiers); };
    setCentralWidget(sg);
    choosers_ = std::make_unique<DialogChoosers>(*this);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setWindowTitle(QStringLiteral("Panel1"));   // a caption the panel never shows
    Panel1->hide();
    GroupBox2 = new QGroupBox(QStringLiteral("Default labels"), Panel1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox4 = new QGroupBox(QStringLiteral("Default settings"), Panel1);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    CreateMenu();
    ips.onSavingProperties = [this](IniFile &ini) { ipsSavingProperties(ini); };

    DefaultSettings = DefaultSettingsLines();
    Memo3 = DefaultLabelLines();
    mDefaultColors = DefaultColourLines();
    mDialogList = DialogListLines();
    mDefaultConfig = DefaultConfigLines();
    mLStrings = EnglishMessageLines();

    FormCreate();
}

TFormSettings::~TFormSettings() = default;

ValueChoosers &TFormSettings::Choosers() { return *choosers_; }

void TFormSettings::SetValueChoosers(std::unique_ptr<ValueChoosers> choosers) {
    // A null argument puts DialogChoosers back instead of leaving the pointer empty, which
    // Choosers() dereferences without a check. The former object is destroyed here, so references
    // from Choosers() must not be kept across this call.
    choosers_ = choosers ? std::move(choosers) : std::make_unique<DialogChoosers>(*this);
}

void TFormSettings::CreateMenu() {
    miAction = menuBar()->addMenu(QStringLiteral("Action"));
    miAction->setObjectName(QStringLiteral("miAction"));
    const auto item = [this](const char *name, const char *caption) {
        QAction *a = miAction->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    miSetCurrentProfile = item("miSetCurrentProfile", "Set Current");
    miLoadProfile = item("miLoadProfile", "Load Profile");
    miSaveProfile = item("miSaveProfile", "Save Profile");
    miLoadSettingsOnly = item("miLoadSettingsOnly", "Load Settings Only");
    miResetSettingsOnly = item("miResetSettingsOnly", "Reset Settings Only");
    miResetProfile = item("miResetProfile", "Reset Profile");
    miBreak1 = miAction->addSeparator();
    miBreak1->setObjectName(QStringLiteral("miBreak1"));
    miChangeFont = item("miChangeFont", "Change Font");
    miAbout = item("miAbout", "About");
    miClose = item("miClose", "Close");
    // The two settings-only commands are connected below although hidden, so making them visible
    // is enough to offer them.
    for (QAction *hidden : {miLoadSettingsOnly, miResetSettingsOnly, miChangeFont, miAbout}) hidden->setVisible(false);

    // The same profile commands as the main window's "Settings" menu. Each
    // command first takes what is being typed into the grid.
    for (QAction *command : {miSetCurrentProfile, miLoadProfile, miSaveProfile, miLoadSettingsOnly,
                             miResetSettingsOnly, miResetProfile, miClose})
        connect(command, &QAction::triggered, this, &TFormSettings::CommitOpenEdit);
    // Slots run in the order they were connected, so these connections have to stay below the
    // loop; otherwise a profile could be saved without the text still being typed. fMain is read
    // when the command runs, not when the menu is built.
    connect(miSetCurrentProfile, &QAction::triggered, this, Guarded([] { fMain->miSetCurrentProfileClick(); }));
    connect(miLoadProfile, &QAction::triggered, this, Guarded([] { fMain->miLoadProfileClick(); }));
    connect(miSaveProfile, &QAction::triggered, this, Guarded([] { fMain->miSaveProfileClick(); }));
    connect(miLoadSettingsOnly, &QAction::triggered, this, Guarded([] { fMain->miLoadSettingsOnlyClick(); }));
    connect(miResetSettingsOnly, &QAction::triggered, this, Guarded([] { fMain->miResetSettingsOnlyClick(); }));
    connect(miResetProfile, &QAction::triggered, this, Guarded([] { fMain->miResetProfileClick(); }));
    connect(miClose, &QAction::triggered, this, Guarded(this, &TFormSettings::miCloseClick));
}

void TFormSettings::FormCreate() {}

// The cast relies on the constructor having stored a SettingsGrid in sg.
void TFormSettings::CommitOpenEdit() { static_cast<SettingsGrid *>(sg)->CommitEdit(); }

void TFormSettings::closeEvent(QCloseEvent *event) {
    CommitOpenEdit();
    RunGuarded([this] { FormClose(); });
    QMainWindow::closeEvent(event);   // hidden, not destroyed
}

void TFormSettings::FormClose() {
    if (fMain) fMain->acShowSettingsForm->setChecked(false);
}

// Calling hide() sends no close event, so FormClose does not run and the action is unchecked here.
// The open edit was already committed by the slot connected first in CreateMenu.
void TFormSettings::miCloseClick() {
    if (fMain) fMain->acShowSettingsForm->setChecked(false);
    hide();
}

void TFormSettings::keyPressEvent(QKeyEvent *event) {
    if (fMain && fMain->RunShortcutOf(event)) return;
    QMainWindow::keyPressEvent(event);
}

void TFormSettings::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    RunGuarded([this] { FormResize(); });
}

void TFormSettings::FormResize() { FitCommentColumn(); }

QString TFormSettings::ChooseFileToOpen() {
    const QString name = QFileDialog::getOpenFileName(this, QString(), openDialogFileName_);
    // Cancelling returns an empty name, and the remembered one stays as the next dialog's starting
    // point.
    if (!name.isEmpty()) openDialogFileName_ = name;
    return name;
}

QString TFormSettings::ChooseFileToOpen(const QString &fileName) {
    // Replaces the remembered name even if the dialog is then cancelled.
    openDialogFileName_ = fileName;
    return ChooseFileToOpen();
}

QString TFormSettings::ChooseFileToSave(const QString &fileName) {
    saveDialogFileName_ = fileName;
    return ChooseFileToSave();
}

QString TFormSettings::ChooseFileToSave() {
    // With DontConfirmOverwrite an existing file is returned without a question, so a caller that
    // must not replace one has to ask for itself. The dialog only names the file and does not
    // create it.
    const QString name = QFileDialog::getSaveFileName(this, QString(), saveDialogFileName_, QString(), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (!name.isEmpty()) saveDialogFileName_ = name;
    return name;
}
