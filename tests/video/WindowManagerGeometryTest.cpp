// Window places under a real window manager, which puts its frame around each
// window: stored and default positions are the frame's, always on top keeps
// rows 7-10, and a title bar is never left off the screen. These run only on
// the private X server of tests/support/with_window_manager.sh.

#include "app/AppWindows.h"
#include "app/ParamAccess.h"
#include "app/Profiles.h"
#include "app/uMain.h"
#include "settings/SettingsMain.h"
#include "platform/IniFile.h"
#include "support/WindowsFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <functional>
#include <ostream>

inline void PrintTo(const QPoint &p, std::ostream *out) { *out << p.x() << "," << p.y(); }
inline void PrintTo(const QRect &r, std::ostream *out) {
    *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {

std::string Text(const QRect &r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

bool WaitFor(const std::function<bool()> &condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Shown, framed by the window manager, and its frame where `frameAt` says, as
// the window system and the widget see it.
bool Settled(QWidget *window, QPoint frameAt) {
    return WaitFor([&] {
        const QWindow *native = window->windowHandle();
        return window->isVisible() && native && native->isExposed() && !native->frameMargins().isNull() &&
               native->framePosition() == frameAt && window->pos() == frameAt;
    });
}

// What the window manager says of the window (its frame's client, the
// window Qt made).
bool KeptAbove(QWidget *window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                          QStringLiteral("_NET_WM_STATE")});
    if (!xprop.waitForFinished(5000)) return false;
    return xprop.readAllStandardOutput().contains("_NET_WM_STATE_ABOVE");
}

class WindowManagerGeometry : public WindowsFixture {
protected:
    QTemporaryDir dir;
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("LENSORA_TEST_WINDOW_MANAGER"))
            GTEST_SKIP() << "needs the private X server of tests/support/with_window_manager.sh";
        WindowsFixture::SetUp();
        FormSettings->FillValueColumn(FormSettings->DefaultSettings);
    }
    static QList<int> Rows() {
        return {GetParamInt(Row::WindowWidth), GetParamInt(Row::WindowHeight), GetParamInt(Row::WindowX),
                GetParamInt(Row::WindowY)};
    }
};

// Ctrl+T twice, then the rows applied again as at the next start: the frame
// stays at 100,100 and rows 7-10 never change.
TEST_F(WindowManagerGeometry, AlwaysOnTopNeverMovesTheWindowNorChangesItsRows) {
    SetParamInt(Row::WindowWidth, 400);
    SetParamInt(Row::WindowHeight, 300);
    SetParamInt(Row::WindowX, 100);
    SetParamInt(Row::WindowY, 100);
    fMain->ApplyParameters();
    fMain->show();
    ASSERT_TRUE(Settled(fMain, QPoint(100, 100))) << Text(fMain->windowHandle()->frameGeometry());
    const QList<int> rows = Rows();
    ASSERT_EQ(rows, (QList<int>{400, 300, 100, 100}));
    const QRect client = fMain->geometry();
    for (int round = 0; round < 3; ++round) {
        for (bool onTop : {true, false}) {
            SCOPED_TRACE(std::to_string(round) + (onTop ? " on top" : " not on top"));
            fMain->miAlwaysOnTop->trigger();
            EXPECT_EQ(fMain->AlwaysOnTop(), onTop);
            EXPECT_TRUE(WaitFor([&] { return KeptAbove(fMain) == onTop; })) << "the window manager was not told";
            EXPECT_TRUE(Settled(fMain, QPoint(100, 100))) << Text(fMain->windowHandle()->frameGeometry());
            EXPECT_EQ(fMain->geometry(), client);
            EXPECT_EQ(Rows(), rows);
        }
        fMain->ApplyParameters();   // the next start, from the rows
        EXPECT_TRUE(Settled(fMain, QPoint(100, 100))) << Text(fMain->windowHandle()->frameGeometry());
        EXPECT_EQ(Rows(), rows);
    }
}

// The settings window's default place and a stored one with its title bar
// above the screen: the frame goes where the position says, the title bar
// stays on the screen, and what the exit stores is where the frame is.
TEST_F(WindowManagerGeometry, TheSettingsWindowsTitleBarIsOnTheScreen) {
    FormSettings->show();
    ASSERT_TRUE(Settled(FormSettings, QPoint(340, 0))) << Text(FormSettings->windowHandle()->frameGeometry());

    FormSettings->hide();
    const QString profile = dir.filePath(QStringLiteral("p.ini"));
    QFile file(profile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[TApplication.FormSettings]\r\nParameterCount=26\r\nFormSettings_Left=340\r\nFormSettings_Top=-20\r\n"
               "FormSettings_Width=650\r\nFormSettings_Height=310\r\n");
    file.close();
    LoadProfile(profile, true);
    FormSettings->show();
    EXPECT_TRUE(Settled(FormSettings, QPoint(340, 0))) << Text(FormSettings->windowHandle()->frameGeometry());
    SaveProfile(profile);
    EXPECT_EQ(IniFile::Load(profile).Value(QStringLiteral("TApplication.FormSettings"), QStringLiteral("FormSettings_Top")),
              QStringLiteral("0"));
    FormSettings->hide();
}

// Rows far beyond the screen: a window the screen can show, its title bar on
// the screen, and the rows as they were.
TEST_F(WindowManagerGeometry, RowsBeyondTheScreenGiveAWindowOnItAndStay) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    SetParamInt(Row::WindowWidth, 100000);
    SetParamInt(Row::WindowHeight, 100000);
    SetParamInt(Row::WindowX, 200);
    SetParamInt(Row::WindowY, -5000);
    fMain->ApplyParameters();
    fMain->show();
    ASSERT_TRUE(Settled(fMain, QPoint(200, 0))) << Text(fMain->windowHandle()->frameGeometry());
    EXPECT_LE(fMain->frameGeometry().width(), screen.width() + 2 * (fMain->frameGeometry().width() - fMain->width()));
    EXPECT_LE(fMain->height(), screen.height() + (fMain->frameGeometry().height() - fMain->height()));
    fMain->RecordBounds();   // as the exit does
    EXPECT_EQ(Rows(), (QList<int>{100000, 100000, 200, -5000}));
}

}  // namespace
