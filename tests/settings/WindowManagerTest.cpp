// The settings window's dialogs under a real window manager, and key capture
// with the keyboard layouts of a real X server. These run only on the private
// X server of tests/support/with_window_manager.sh, as they change its
// keyboard layout; elsewhere they are skipped.

#include "SettingsTestSupport.h"

#include "about/UpdateCheck.h"
#include "about/fAbout.h"
#include "app/AppWindows.h"
#include "app/LensoraApplication.h"
#include "app/uMain.h"
#include "settings/ValueChoosers.h"
#include "settings/uASCIICodeDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <functional>

namespace {

bool WaitFor(const std::function<bool()> &condition, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The output of a helper program; empty when it fails.
QString Output(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The client windows as the window manager stacks them, bottom first.
QList<WId> Stacking() {
    const QString out = Output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<WId> windows;
    const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = id.globalMatch(out); it.hasNext();) windows << it.next().captured().toULongLong(nullptr, 16);
    return windows;
}

class WindowManager : public SettingsWindowFixture {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("LENSORA_TEST_WINDOW_MANAGER"))
            GTEST_SKIP() << "needs the private X server of tests/support/with_window_manager.sh";
        SettingsWindowFixture::SetUp();
        ASSERT_TRUE(WaitFor([] { return Stacking().contains(FormSettings->winId()); }));
        FormSettings->activateWindow();   // as the user's click in it does
        ASSERT_TRUE(WaitFor([] { return FormSettings->isActiveWindow(); }));
    }
};

// Each chooser and the error box, opened from the settings window: where the
// window manager puts it, then closed.
TEST_F(WindowManager, ChoosersAndMessagesShowAboveTheSettingsWindow) {
    FormSettings->SetValueChoosers(nullptr);   // the window's own dialogs
    struct Case {
        const char *letter;
        const char *text;
    };
    const Case cases[] = {{"A", "65"},     {"K", "2"},    {"C", "FF8000"}, {"F", "Tahoma"},
                          {"S", "x.lng"},  {"D", "/tmp"}, {"K", "no number"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.letter) + " " + c.text);
        bool shown = false;
        bool above = false;
        QTimer watch;
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            const QList<WId> stacking = Stacking();
            if (!stacking.contains(dialog->winId())) return;   // not mapped yet
            shown = true;
            above = stacking.indexOf(dialog->winId()) > stacking.indexOf(FormSettings->winId());
            dialog->close();
        });
        watch.start();
        QTimer giveUp;   // never wait for a person
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [] {
            if (QWidget *dialog = QApplication::activeModalWidget()) dialog->close();
        });
        giveUp.start(10000);
        FormSettings->mDialogList[5] = QString::fromLatin1(c.letter);
        SetCell(5, QString::fromLatin1(c.text));
        FormSettings->sg->setCurrentCell(5, 1);
        RunGuarded([] { FormSettings->EditCellWithChooser(); });   // an error goes to its message box
        watch.stop();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(above);
    }
}

// What the main window's commands open while the settings window is in front:
// the update command's box (a closed port: "Error in Connection") and the
// about window.
TEST_F(WindowManager, TheUpdateBoxAndTheAboutWindowShowAboveTheSettingsWindow) {
    SetUpdateEndpointUrlForTests(QStringLiteral("http://127.0.0.1:9/update.php"));
    bool shown = false;
    bool above = false;
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box) return;
        const QList<WId> stacking = Stacking();
        if (!stacking.contains(box->winId())) return;
        shown = true;
        above = stacking.indexOf(box->winId()) > stacking.indexOf(FormSettings->winId());
        box->close();
    });
    watch.start();
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget()) box->close();
    });
    giveUp.start(10000);
    RunGuarded([] { fMain->miCheckUpdateClick(); });
    watch.stop();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(above);

    FormSettings->activateWindow();
    ASSERT_TRUE(WaitFor([] { return FormSettings->isActiveWindow(); }));
    fMain->acAbout->trigger();
    EXPECT_TRUE(WaitFor([] {
        const QList<WId> stacking = Stacking();
        return stacking.contains(fmAbout->winId()) &&
               stacking.indexOf(fmAbout->winId()) > stacking.indexOf(FormSettings->winId());
    })) << "the about window is not above the settings window";
    fmAbout->hide();
    SetUpdateEndpointUrlForTests(QString());
}

// Real key presses through the X server's keyboard extension: the key beside
// Tab, the key beside Caps Lock and the digit keys, on Russian and French
// layouts.
TEST_F(WindowManager, KeyCaptureNamesKeysByTheirPlace) {
    struct Case {
        const char *layout;
        const char *keysym;   // what that layout types on the key
        int code;
    };
    const Case cases[] = {
        {"us", "a", 'A'},           {"ru", "Cyrillic_ef", 'A'}, {"ru", "Cyrillic_shorti", 'Q'},
        {"ru", "Cyrillic_ya", 'Z'}, {"fr", "a", 'Q'},           {"fr", "q", 'A'},
        {"fr", "ampersand", '1'},   {"fr", "eacute", '2'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.keysym);
        Output(QStringLiteral("setxkbmap"), {QString::fromLatin1(c.layout)});
        int captured = -1;
        TfASCIICodeDialog::SetModalRunner([&](TfASCIICodeDialog &d) {
            d.show();
            d.activateWindow();
            if (!WaitFor([&] { return d.isActiveWindow(); })) {
                ADD_FAILURE() << "the chooser did not get the keyboard";
                return int(QDialog::Rejected);
            }
            d.bChooseKeyBoardButton->click();
            Output(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(c.keysym)});
            EXPECT_TRUE(WaitFor([&] { return !d.Waiting(); }));
            captured = d.cbDecCode->currentIndex();
            return int(QDialog::Accepted);
        });
        TfASCIICodeDialog dialog(FormSettings);
        dialog.ChooseKeyCode(0);
        EXPECT_EQ(captured, c.code);
    }
    TfASCIICodeDialog::SetModalRunner({});
    Output(QStringLiteral("setxkbmap"), {QStringLiteral("us")});
}

}  // namespace
