// Native Wayland: the compositor places the window and never says where, so
// rows 9 and 10 keep what the profile gave. Runs under weston (see the
// wayland.native_geometry test); skipped on any other platform.

#include "app/AppWindows.h"
#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "platform/IniFile.h"
#include "settings/SettingsMain.h"
#include "support/WindowsFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

namespace {

class WaylandGeometry : public WindowsFixture {
protected:
    // The skip returns before the base set-up, so elsewhere no window is made. On Wayland the rows
    // get a known position, 200,150, which the tests expect to find unchanged.
    void SetUp() override {
        if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
            GTEST_SKIP() << "runs on native Wayland only, not on " << QGuiApplication::platformName().toStdString();
        WindowsFixture::SetUp();
        FormSettings->FillValueColumn(FormSettings->DefaultSettings);
        SetParamInt(Row::WindowWidth, 400);
        SetParamInt(Row::WindowHeight, 300);
        SetParamInt(Row::WindowX, 200);
        SetParamInt(Row::WindowY, 150);
        fMain->ApplyParameters();
        fMain->show();
        WaitUntilExposed();
    }
    // Exposure comes from the compositor some time after show(), so events are pumped in slices of
    // up to 50 ms until it arrives or 5 seconds have passed.
    static void WaitUntilExposed() {
        const QDeadlineTimer deadline(5000);
        while (!(fMain->windowHandle() && fMain->windowHandle()->isExposed()) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_TRUE(fMain->windowHandle()->isExposed()) << "the compositor never showed the window";
    }
    // `after` names the step just taken, so a failure tells which one disturbed the rows.
    static void ExpectPositionKept(const char *after) {
        EXPECT_EQ(GetParamInt(Row::WindowX), 200) << after;
        EXPECT_EQ(GetParamInt(Row::WindowY), 150) << after;
    }
};

TEST_F(WaylandGeometry, PositionRowsKeepTheProfilesValues) {
    // Recording must be on; otherwise unchanged position rows would prove nothing.
    ASSERT_EQ(fMain->Tag, 100);
    fMain->resize(500, 350);
    QCoreApplication::processEvents();
    EXPECT_EQ(GetParamInt(Row::WindowWidth), 500);
    EXPECT_EQ(GetParamInt(Row::WindowHeight), 350);
    ExpectPositionKept("a resize");

    // Qt may take over the requested position although the compositor decides the real one, so
    // 10,20 must not end up in the rows.
    fMain->move(10, 20);
    QCoreApplication::processEvents();
    ExpectPositionKept("a move");

    // Two toggles, off and on again, which is why the borders row reads 1 afterwards.
    for (int toggle = 1; toggle <= 2; ++toggle) {
        fMain->miDisplayFormBorders->trigger();
        // Changing the window flags hides the window, so its exposure has to be awaited anew
        // before the size is checked.
        WaitUntilExposed();
        EXPECT_EQ(fMain->size(), QSize(500, 350)) << "border toggle " << toggle;
        ExpectPositionKept("a border toggle");
    }
    EXPECT_EQ(GetParamInt(Row::Borders), 1);

    fMain->RecordBounds();   // what closing the window records
    EXPECT_EQ(GetParamInt(Row::WindowWidth), 500);
    ExpectPositionKept("closing");

    // The window's own keys in the profile keep their position too, and
    // follow the size.
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("wayland.ini"));
    QFile file(profile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The profile starts with a position but no width: after saving, the position must be as
    // written here, and the width of 500 can only come from the window.
    file.write("[TApplication.fMain]\r\nfMain_Left=200\r\nfMain_Top=150\r\n");
    file.close();
    fMain->ips.SetFileName(profile);
    fMain->ips.Save();
    // Read back from the disk, so the check covers what was really written.
    const IniFile saved = IniFile::Load(profile);
    const QString section = QStringLiteral("TApplication.fMain");
    EXPECT_EQ(saved.Value(section, QStringLiteral("fMain_Left")), QStringLiteral("200"));
    EXPECT_EQ(saved.Value(section, QStringLiteral("fMain_Top")), QStringLiteral("150"));
    EXPECT_EQ(saved.Value(section, QStringLiteral("fMain_Width")), QStringLiteral("500"));
}

}  // namespace
