// The main window's actions and menu tree, as designed: captions, hidden items,
// separators, shortcuts and check marks.

#include "app/uMain.h"

#include "app/LensoraApplication.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// Names of dynamic properties that bound items carry: the first holds the QAction the item stands
// for, the second the action's caption as the item last saw it. Plain items have neither.
const char *const kBoundAction = "lensoraBoundAction";
const char *const kActionCaption = "lensoraActionCaption";
// While set, bound items take no caption change of their action.
bool captionAlone = false;

// An item bound to an action shows the action's shortcut after a tab, as the
// shortcut belongs to the action (which fires it from the window).
QString ShortcutSuffix(const QAction *item) {
    // On an item without the property the QVariant is invalid and yields a null pointer, so plain
    // items get no suffix.
    const auto *action = item->property(kBoundAction).value<QAction *>();
    if (!action || action->shortcut().isEmpty()) return QString();
    return u'\t' + action->shortcut().toString(QKeySequence::NativeText);
}

}  // namespace

// Whatever follows the first tab is the shortcut suffix, so "Start\tF2" gives "Start". A caption
// must therefore not contain a tab of its own.
QString MenuItemCaption(const QAction *item) { return item->text().section(u'\t', 0, 0); }

// Takes the bare caption and rebuilds the suffix from the bound action at each call: "Stop" on an
// item bound to an F2 action becomes "Stop\tF2".
void SetMenuItemCaption(QAction *item, const QString &caption) { item->setText(caption + ShortcutSuffix(item)); }

// setText() emits changed() synchronously, so the bound items' slots run while the flag is up and
// it can be dropped right after. They still record the new caption without showing it. An item
// reading "Start" whose action became "Stop" this way no longer matches the record, so a later
// change from "Stop" to another text passes it by; once the action is back at "Start", the two
// match and the item follows again.
void SetActionCaptionAlone(QAction *action, const QString &caption) {
    captionAlone = true;
    action->setText(caption);
    captionAlone = false;
}

bool TfMain::RunShortcutOf(const QKeyEvent *event) {
    const QKeySequence pressed(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key())));
    QAction *match = nullptr;
    for (QAction *action : actions()) {
        if (!action->isEnabled() || !action->isVisible() || !action->shortcuts().contains(pressed)) continue;
        if (match) return false;   // ambiguous: nothing runs, as with the window's own shortcuts
        match = action;
    }
    if (!match) return false;
    match->trigger();
    return true;
}

void TfMain::CreateActions() {
    const auto make = [this](const char *name, const char *caption, const QKeySequence &shortcut = {}) {
        auto *action = new QAction(QString::fromLatin1(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, &TfMain::CommitSettingsEdit);   // before the command
        // Actions live on the window, so their shortcuts fire whether their
        // items sit in the main menu, the popup menu or a hidden menu.
        addAction(action);
        return action;
    };
    acStart = make("acStart", "Start", Qt::Key_F2);
    acRefresh = make("acRefresh", "Refresh Devices List", Qt::Key_F5);
    acScale = make("acScale", "acScale");
    acShowSettingsForm = make("acShowSettingsForm", "Show Settings Form", Qt::Key_F3);
    acCenter = make("acCenter", "Center", Qt::Key_Home);
    acStepLeft = make("acStepLeft", "Step Left", QKeySequence(Qt::CTRL | Qt::Key_Left));
    acStepRight = make("acStepRight", "Step Right", QKeySequence(Qt::CTRL | Qt::Key_Right));
    acStepUp = make("acStepUp", "Step Up", QKeySequence(Qt::CTRL | Qt::Key_Up));
    acStepDown = make("acStepDown", "Step Down", QKeySequence(Qt::CTRL | Qt::Key_Down));
    acScreenshot = make("acScreenshot", "Screenshot", Qt::Key_F6);
    acAbout = make("acAbout", "About", Qt::Key_F1);
    acTopLeft = make("acTopLeft", "Top Left");
    acRecord = make("acRecord", "Record Video", Qt::Key_F7);
    acCancelShots = make("acCancelShots", "Cancel Shots", Qt::Key_Escape);
    acCameraControls = make("acCameraControls", "Camera Controls", Qt::Key_F8);
    acScreenshot->setEnabled(false);
    acRecord->setEnabled(false);
    acShowSettingsForm->setCheckable(true);

    connect(acStart, &QAction::triggered, this, Guarded(this, &TfMain::acStartExecute));
    connect(acRefresh, &QAction::triggered, this, Guarded(this, &TfMain::acRefreshExecute));
    connect(acShowSettingsForm, &QAction::triggered, this, Guarded(this, &TfMain::acShowSettingsFormExecute));
    connect(acCenter, &QAction::triggered, this, Guarded(this, &TfMain::acCenterExecute));
    connect(acStepLeft, &QAction::triggered, this, Guarded(this, &TfMain::acStepLeftExecute));
    connect(acStepRight, &QAction::triggered, this, Guarded(this, &TfMain::acStepRightExecute));
    connect(acStepUp, &QAction::triggered, this, Guarded(this, &TfMain::acStepUpExecute));
    connect(acStepDown, &QAction::triggered, this, Guarded(this, &TfMain::acStepDownExecute));
    connect(acScreenshot, &QAction::triggered, this, Guarded(this, &TfMain::acScreenshotExecute));
    connect(acAbout, &QAction::triggered, this, Guarded(this, &TfMain::acAboutExecute));
    connect(acTopLeft, &QAction::triggered, this, Guarded(this, &TfMain::acTopLeftExecute));
    connect(acRecord, &QAction::triggered, this, Guarded(this, &TfMain::acRecordExecute));
    connect(acCancelShots, &QAction::triggered, this, Guarded(this, &TfMain::acCancelShotsExecute));
    connect(acCameraControls, &QAction::triggered, this, Guarded(this, &TfMain::acCameraControlsExecute));
}

void TfMain::CreateMenus() {
    miMainMenu = menuBar()->addMenu(QStringLiteral("Menu"));
    miMainMenu->setObjectName(QStringLiteral("miMainMenu"));
    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));

    // A plain item; `shortcut` belongs to the item itself.
    const auto item = [this](QMenu *menu, const char *name, const char *caption, const QKeySequence &shortcut = {}) {
        QAction *a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, &TfMain::CommitSettingsEdit);   // before the command
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            addAction(a);   // fires wherever the item sits
        }
        return a;
    };
    // An item bound to an action: it shows the action's caption until its own
    // is set, follows the action's enabled and checked state, and runs it.
    const auto bound = [&](QMenu *menu, const char *name, QAction *action, const QKeySequence &shortcut = {}) {
        QAction *a = item(menu, name, "", shortcut);
        a->setProperty(kBoundAction, QVariant::fromValue(action));
        SetMenuItemCaption(a, action->text());
        a->setCheckable(action->isCheckable());
        // While the item shows the action's caption, it follows the action's
        // caption changes ("Start" becoming "Stop"); a caption of its own stays.
        a->setProperty(kActionCaption, action->text());
        const auto follow = [a, action] {
            a->setEnabled(action->isEnabled());
            a->setChecked(action->isChecked());
            const QString previous = a->property(kActionCaption).toString();
            if (previous != action->text()) {
                if (MenuItemCaption(a) == previous && !captionAlone) SetMenuItemCaption(a, action->text());
                a->setProperty(kActionCaption, action->text());
            }
        };
        follow();
        connect(action, &QAction::changed, a, follow);
        connect(a, &QAction::triggered, action, [action] { action->trigger(); });   // guarded there
        return a;
    };
    const auto separator = [](QMenu *menu, const char *name) {
        QAction *a = menu->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    const auto submenu = [](QMenu *menu, const char *name, const char *caption) {
        QMenu *sub = menu->addMenu(QString::fromLatin1(caption));
        sub->setObjectName(QString::fromLatin1(name));
        sub->menuAction()->setObjectName(QString::fromLatin1(name));
        return sub;
    };

    QMenu *m = miMainMenu;
    miAbout = bound(m, "miAbout", acAbout);
    miCheckUpdate = item(m, "miCheckUpdate", "Check Update");
    miSep = separator(m, "miSep");
    miStart = bound(m, "miStart", acStart);
    miScreenshot = bound(m, "miScreenshot", acScreenshot);
    miRecord = bound(m, "miRecord", acRecord);
    miCameraControls = bound(m, "miCameraControls", acCameraControls);
    miSep1 = separator(m, "miSep1");
    miVideo = submenu(m, "miVideo", "Video");

    miSettings = submenu(m, "miSettings", "Settings");
    miShowSettingsForm = bound(miSettings, "miShowSettingsForm", acShowSettingsForm);
    miSetCurrentProfile = item(miSettings, "miSetCurrentProfile", "Set Current");
    miLoadProfile = item(miSettings, "miLoadProfile", "Load Profile", Qt::Key_F4);
    miSaveProfile = item(miSettings, "miSaveProfile", "Save Profile");
    miLoadSettingsOnly = item(miSettings, "miLoadSettingsOnly", "Load Settings Only");
    miResetSettingsOnly = item(miSettings, "miResetSettingsOnly", "Reset Settings Only");
    miResetProfile = item(miSettings, "miResetProfile", "Reset Profile");
    miLoadSettingsOnly->setVisible(false);
    miResetSettingsOnly->setVisible(false);

    miScale = submenu(m, "miScale", "Scale");
    const struct {
        QAction **member;
        const char *name;
        const char *caption;
        Qt::Key key;
        int tag;
        bool preset;
    } scaleItems[] = {
        {&miScale00, "miScale00", "0", Qt::Key_0, 0, true},
        {&miScale50, "miScale50", "50", Qt::Key_1, 50, true},
        {&miScale100, "miScale100", "100", Qt::Key_2, 100, true},
        {&miScale150, "miScale150", "150", Qt::Key_3, 150, true},
        {&miScale200, "miScale200", "200", Qt::Key_4, 200, true},
        {&miScale300, "miScale300", "300", Qt::Key_5, 300, true},
        {&miScalePlus10, "miScalePlus10", "+10", Qt::Key_6, 10, false},
        {&miScaleMinus10, "miScaleMinus10", "-10", Qt::Key_7, -10, false},
        {&miScalePlus100, "miScalePlus100", "+100", Qt::Key_8, 100, false},
        {&miScaleMinus100, "miScaleMinus100", "-100", Qt::Key_9, -100, false},
    };
    for (const auto &s : scaleItems) {
        QAction *a = item(miScale, s.name, s.caption, QKeySequence(Qt::CTRL | s.key));
        a->setData(s.tag);
        if (s.preset) {
            a->setCheckable(true);
            connect(a, &QAction::triggered, this, Guarded([this, a] { miScale00Click(a); }));
        } else {
            connect(a, &QAction::triggered, this, Guarded([this, a] { miScalePlus10Click(a); }));
        }
        *s.member = a;
    }
    miScale100->setChecked(true);

    miPosition = submenu(m, "miPosition", "Position");
    miPosCenter = bound(miPosition, "miPosCenter", acCenter, QKeySequence(Qt::CTRL | Qt::Key_End));
    miPosTopLeft = bound(miPosition, "miPosTopLeft", acTopLeft, QKeySequence(Qt::CTRL | Qt::Key_Home));
    miStepLeft = bound(miPosition, "miStepLeft", acStepLeft);
    miStepRight = bound(miPosition, "miStepRight", acStepRight);
    miStepUp = bound(miPosition, "miStepUp", acStepUp);
    miStepDown = bound(miPosition, "miStepDown", acStepDown);
    miAlwaysOnTop = item(miPosition, "miAlwaysOnTop", "Always on Top", QKeySequence(Qt::CTRL | Qt::Key_T));
    miAlwaysOnTop->setCheckable(true);

    miRefreshDevicesList = bound(m, "miRefreshDevicesList", acRefresh);
    miDisplayFormBorders = item(m, "miDisplayFormBorders", "Display Form Borders");
    miDisplayFormBorders->setCheckable(true);
    miDisplayFormBorders->setChecked(true);
    mi1 = item(m, "mi1", "1");
    miNotDelete = item(m, "miNotDelete", "Not delete");
    for (QAction *hidden : {miRefreshDevicesList, miDisplayFormBorders, mi1, miNotDelete}) hidden->setVisible(false);

    miLocalization = submenu(m, "miLocalization", "Localization");
    miSetLanguageFile = item(miLocalization, "miSetLanguageFile", "Set Language File", QKeySequence(Qt::CTRL | Qt::Key_F2));
    miSetEnglish = item(miLocalization, "miSetEnglish", "Set English", QKeySequence(Qt::CTRL | Qt::Key_F3));
    miSetFrench = item(miLocalization, "miSetFrench", "Set French");
    miSetRussian = item(miLocalization, "miSetRussian", "Set Russian");
    miDumpCurrentLanguage = item(miLocalization, "miDumpCurrentLanguage", "Dump Current Language");
    for (QAction *hidden : {miSetFrench, miSetRussian, miDumpCurrentLanguage}) hidden->setVisible(false);

    miSep2 = separator(m, "miSep2");
    miExit = item(m, "miExit", "Exit", Qt::Key_F10);

    connect(miCheckUpdate, &QAction::triggered, this, Guarded(this, &TfMain::miCheckUpdateClick));
    connect(miVideo, &QMenu::aboutToShow, this, Guarded(this, &TfMain::miVideoClick));
    connect(miSetCurrentProfile, &QAction::triggered, this, Guarded(this, &TfMain::miSetCurrentProfileClick));
    connect(miLoadProfile, &QAction::triggered, this, Guarded(this, &TfMain::miLoadProfileClick));
    connect(miSaveProfile, &QAction::triggered, this, Guarded(this, &TfMain::miSaveProfileClick));
    connect(miLoadSettingsOnly, &QAction::triggered, this, Guarded(this, &TfMain::miLoadSettingsOnlyClick));
    connect(miResetSettingsOnly, &QAction::triggered, this, Guarded(this, &TfMain::miResetSettingsOnlyClick));
    connect(miResetProfile, &QAction::triggered, this, Guarded(this, &TfMain::miResetProfileClick));
    connect(miDisplayFormBorders, &QAction::triggered, this, Guarded(this, &TfMain::miDisplayFormBordersClick));
    connect(miAlwaysOnTop, &QAction::triggered, this, Guarded(this, &TfMain::miAlwaysOnTopClick));
    connect(miNotDelete, &QAction::triggered, this, Guarded([this] { miNotDeleteClick(miNotDelete); }));
    connect(miSetLanguageFile, &QAction::triggered, this, Guarded(this, &TfMain::miSetLanguageFileClick));
    connect(miSetEnglish, &QAction::triggered, this, Guarded(this, &TfMain::miSetEnglishClick));
    connect(miSetFrench, &QAction::triggered, this, Guarded(this, &TfMain::miSetFrenchClick));
    connect(miSetRussian, &QAction::triggered, this, Guarded(this, &TfMain::miSetRussianClick));
    connect(miDumpCurrentLanguage, &QAction::triggered, this, Guarded(this, &TfMain::miDumpCurrentLanguageClick));
    connect(miExit, &QAction::triggered, this, Guarded(this, &TfMain::miExitClick));
    connect(miMainMenu, &QMenu::aboutToShow, this, Guarded(this, &TfMain::miMainMenuClick));
    connect(pm1, &QMenu::aboutToShow, this, Guarded(this, &TfMain::pm1Popup));
}
