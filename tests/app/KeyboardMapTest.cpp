// The keyboard map of the main window: each shortcut, pressed on the real
// window, runs its command in every menu mode, wherever the commands sit (in
// "Menu", hidden or not, or taken into the popup menu).

#include "about/UpdateCheck.h"
#include "about/fAbout.h"
#include "app/AppWindows.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "capture/CaptureTestSupport.h"
#include "settings/SettingsGrid.h"
#include "settings/SettingsMain.h"
#include "support/CloseCounter.h"
#include "support/WindowsFixture.h"
#include "video/VideoWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

struct Shortcut {
    const char *keys;   // as a user reads them, for failure messages
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool viewRunning;   // the live view's state when pressed (F6 needs it, F5 must not have it)
    QStringList ran;    // the actions and items that trigger, by object name
};

QStringList Ran(const char *name) { return {QString::fromLatin1(name)}; }
QStringList Ran(const char *item, const char *action) { return {QString::fromLatin1(item), QString::fromLatin1(action)}; }

const Qt::KeyboardModifiers kNone = Qt::NoModifier;
const Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;

// Ctrl+End and Ctrl+Home belong to items bound to actions: the item triggers,
// and runs its action.
const std::vector<Shortcut> &Shortcuts() {
    static const std::vector<Shortcut> map = {
        {"F1", Qt::Key_F1, kNone, false, Ran("acAbout")},
        {"F2", Qt::Key_F2, kNone, false, Ran("acStart")},
        {"F2 while running", Qt::Key_F2, kNone, true, Ran("acStart")},
        {"F3", Qt::Key_F3, kNone, false, Ran("acShowSettingsForm")},
        {"F4", Qt::Key_F4, kNone, false, Ran("miLoadProfile")},
        {"F5", Qt::Key_F5, kNone, false, Ran("acRefresh")},
        {"F5 while running", Qt::Key_F5, kNone, true, {}},   // disabled
        {"F6", Qt::Key_F6, kNone, true, Ran("acScreenshot")},
        {"F6 while stopped", Qt::Key_F6, kNone, false, {}},   // disabled
        {"F7", Qt::Key_F7, kNone, true, Ran("acRecord")},
        {"F7 while stopped", Qt::Key_F7, kNone, false, {}},   // disabled
        {"Ctrl+0", Qt::Key_0, kCtrl, false, Ran("miScale00")},
        {"Ctrl+1", Qt::Key_1, kCtrl, false, Ran("miScale50")},
        {"Ctrl+2", Qt::Key_2, kCtrl, false, Ran("miScale100")},
        {"Ctrl+3", Qt::Key_3, kCtrl, false, Ran("miScale150")},
        {"Ctrl+4", Qt::Key_4, kCtrl, false, Ran("miScale200")},
        {"Ctrl+5", Qt::Key_5, kCtrl, false, Ran("miScale300")},
        {"Ctrl+6", Qt::Key_6, kCtrl, false, Ran("miScalePlus10")},
        {"Ctrl+7", Qt::Key_7, kCtrl, false, Ran("miScaleMinus10")},
        {"Ctrl+8", Qt::Key_8, kCtrl, false, Ran("miScalePlus100")},
        {"Ctrl+9", Qt::Key_9, kCtrl, false, Ran("miScaleMinus100")},
        {"Ctrl+Left", Qt::Key_Left, kCtrl, false, Ran("acStepLeft")},
        {"Ctrl+Right", Qt::Key_Right, kCtrl, false, Ran("acStepRight")},
        {"Ctrl+Up", Qt::Key_Up, kCtrl, false, Ran("acStepUp")},
        {"Ctrl+Down", Qt::Key_Down, kCtrl, false, Ran("acStepDown")},
        {"Home", Qt::Key_Home, kNone, false, Ran("acCenter")},
        {"Ctrl+End", Qt::Key_End, kCtrl, false, Ran("miPosCenter", "acCenter")},
        {"Ctrl+Home", Qt::Key_Home, kCtrl, false, Ran("miPosTopLeft", "acTopLeft")},
        {"Ctrl+F2", Qt::Key_F2, kCtrl, false, Ran("miSetLanguageFile")},
        {"Ctrl+F3", Qt::Key_F3, kCtrl, false, Ran("miSetEnglish")},
        {"Ctrl+T", Qt::Key_T, kCtrl, false, Ran("miAlwaysOnTop")},
        {"F10", Qt::Key_F10, kNone, false, Ran("miExit")},
    };
    return map;
}

class KeyboardMap : public RecordingWindowsFixture {
protected:
    QTemporaryDir dir;
    QTimer dialogCloser;
    CloseCounter closes;

    void SetUp() override {
        RecordingWindowsFixture::SetUp();
        // The about window asks for updates when shown: a closed port answers at once.
        SetUpdateEndpointUrlForTests(QStringLiteral("http://127.0.0.1:9/update.php"));
        SetParamText(Row::Device, QStringLiteral("Virtual Camera 1"));
        SetParamText(Row::Format,
                     QStringLiteral("Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits"));
        SetParamText(Row::FileMask, dir.filePath(QStringLiteral("shot_*")));
        fMain->ProfileFileName = dir.filePath(QStringLiteral("closed.ini"));
        fMain->acRefreshExecute();
        // F4 and Ctrl+F2 open a file dialog: it is cancelled as soon as it shows.
        QObject::connect(&dialogCloser, &QTimer::timeout, [] {
            if (QWidget *dialog = QApplication::activeModalWidget()) dialog->close();
        });
        dialogCloser.start(10);
        fMain->installEventFilter(&closes);
    }
    void TearDown() override {
        dialogCloser.stop();
        fMain->removeEventFilter(&closes);
        SetUpdateEndpointUrlForTests(QString());
        RecordingWindowsFixture::TearDown();
    }

    // The main window shown and active, its other windows closed, no
    // recording, not on top, the view in the state asked for.
    static void Prepare(bool viewRunning) {
        fMain->StopRecording();
        if (fMain->AlwaysOnTop()) fMain->SetAlwaysOnTop(false);
        fmAbout->hide();
        FormSettings->hide();
        fMain->acShowSettingsForm->setChecked(false);
        if (!fMain->isVisible()) fMain->show();
        if (fMain->VideoRunning() != viewRunning) {
            fMain->acStartExecute();
            if (viewRunning) {
                ASSERT_TRUE(WaitUntil([] { return !fMain->VideoWindow->Frame().isNull(); }));
            }
        }
        fMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fMain));
    }

    // Presses `keys` where a user's key goes: the focused widget of the
    // active window. Returns the object names of the actions that triggered,
    // in alphabetical order.
    static std::string Press(const Shortcut &keys) {
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        const QList<QAction *> actions = fMain->findChildren<QAction *>();
        for (QAction *action : actions) spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : fMain;
        EXPECT_EQ(target->window(), fMain) << keys.keys;
        QTest::keyClick(target, keys.key, keys.modifiers);
        QStringList ran;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            for (qsizetype n = spies[static_cast<size_t>(i)]->count(); n > 0; --n) ran << actions[i]->objectName();
        }
        ran.sort();
        return ran.join(u' ').toStdString();
    }
};

TEST_F(KeyboardMap, EveryShortcutRunsItsCommandInEveryMenuMode) {
    struct Placement {
        int menuMode;
        bool takenByPopup;   // the popup menu opened once and took the commands
    };
    const Placement placements[] = {{0, false}, {1, false}, {2, false}, {2, true}, {3, false}, {3, true}};
    for (const Placement &p : placements) {
        SetParamInt(Row::MenuMode, p.menuMode);
        Prepare(false);
        fMain->ApplyParameters();
        if (p.takenByPopup) {
            fMain->pm1Popup();
            ASSERT_TRUE(fMain->miMainMenu->actions().isEmpty()) << p.menuMode;
        }
        for (const Shortcut &keys : Shortcuts()) {
            Prepare(keys.viewRunning);
            QStringList expected = keys.ran;
            expected.sort();
            const int closesBefore = closes.count;
            EXPECT_EQ(Press(keys), expected.join(u' ').toStdString())
                << keys.keys << " in menu mode " << p.menuMode << (p.takenByPopup ? ", commands in the popup menu" : "");
            EXPECT_EQ(closes.count - closesBefore, keys.key == Qt::Key_F10 ? 1 : 0) << keys.keys;
        }
        EXPECT_EQ(fMain->pm1->actions().isEmpty(), !p.takenByPopup) << "the commands moved: " << p.menuMode;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// The settings and the about window pass on the main window's keys that they
// leave unused; the grid's and the text's own keys stay theirs.
TEST_F(KeyboardMap, MainWindowKeysWorkFromTheSettingsAndAboutWindows) {
    struct Case {
        const char *where;
        const char *keys;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool viewRunning;
        QStringList ran;
    };
    const Case cases[] = {
        {"settings", "F1", Qt::Key_F1, kNone, false, Ran("acAbout")},
        {"settings", "F3", Qt::Key_F3, kNone, false, Ran("acShowSettingsForm")},
        {"settings", "F4", Qt::Key_F4, kNone, false, Ran("miLoadProfile")},
        {"settings", "F6", Qt::Key_F6, kNone, true, Ran("acScreenshot")},
        {"settings", "F6 while stopped", Qt::Key_F6, kNone, false, {}},
        {"settings", "Ctrl+F3", Qt::Key_F3, kCtrl, false, Ran("miSetEnglish")},
        {"settings", "Ctrl+2", Qt::Key_2, kCtrl, false, Ran("miScale100")},
        {"settings", "Ctrl+T", Qt::Key_T, kCtrl, false, Ran("miAlwaysOnTop")},
        {"settings", "F10", Qt::Key_F10, kNone, false, Ran("miExit")},
        // The grid's own: it edits the cell, moves in the grid.
        {"settings", "F2", Qt::Key_F2, kNone, false, {}},
        {"settings", "Home", Qt::Key_Home, kNone, false, {}},
        {"settings", "Ctrl+Home", Qt::Key_Home, kCtrl, false, {}},
        {"settings", "Ctrl+Left", Qt::Key_Left, kCtrl, false, {}},
        {"about", "F1", Qt::Key_F1, kNone, false, Ran("acAbout")},
        {"about", "F3", Qt::Key_F3, kNone, false, Ran("acShowSettingsForm")},
        {"about", "F2", Qt::Key_F2, kNone, false, Ran("acStart")},
        {"about", "Ctrl+F3", Qt::Key_F3, kCtrl, false, Ran("miSetEnglish")},
        // The text's own: the cursor moves.
        {"about", "Home", Qt::Key_Home, kNone, false, {}},
        {"about", "Ctrl+End", Qt::Key_End, kCtrl, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.where) + " " + c.keys);
        Prepare(c.viewRunning);
        const bool settings = std::string(c.where) == "settings";
        QWidget *window = settings ? static_cast<QWidget *>(FormSettings) : fmAbout;
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget *target = settings ? static_cast<QWidget *>(FormSettings->sg) : fmAbout->Memo1;
        if (settings) FormSettings->sg->setCurrentCell(3, 1);
        target->setFocus();
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        const QList<QAction *> actions = fMain->findChildren<QAction *>();
        for (QAction *action : actions) spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
        const int closesBefore = closes.count;
        QTest::keyClick(target, c.key, c.modifiers);
        QStringList ran;
        for (qsizetype i = 0; i < actions.size(); ++i)
            for (qsizetype n = spies[static_cast<size_t>(i)]->count(); n > 0; --n) ran << actions[i]->objectName();
        ran.sort();
        QStringList expected = c.ran;
        expected.sort();
        EXPECT_EQ(ran.join(u' ').toStdString(), expected.join(u' ').toStdString());
        EXPECT_EQ(closes.count - closesBefore, c.key == Qt::Key_F10 ? 1 : 0);
        if (settings) static_cast<SettingsGrid *>(FormSettings->sg)->CommitEdit();   // F2 opened an editor
        if (fMain->AlwaysOnTop()) fMain->SetAlwaysOnTop(false);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

}  // namespace
