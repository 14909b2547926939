#pragma once
// The main window. Its handlers are defined in the folders of their subsystems;
// the members below are grouped by the file that defines them.

#include "platform/IniPropStorage.h"

#include <QMainWindow>
#include <QString>
#include <QTimer>

class QAction;
class QLabel;
class QMenu;

class TfMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfMain(QWidget *parent = nullptr);
    ~TfMain() override;

    // ---- Components (app/uMain.cpp)
    QWidget *VideoBox = nullptr;     // panel filling the client area
    QLabel *Label2 = nullptr;        // 1x1 label, caption cleared at creation
    QMenu *miMainMenu = nullptr;     // "Menu", the one top item of the main menu
    QAction *miExit = nullptr;       // "Exit", F10
    QTimer Timer3;                   // screenshot-and-quit, one shot
    IniPropStorage ips;

    // Applied flag: 0 until the first ApplyParameters ends, during every apply
    // and from the start of closing; 100 otherwise.
    int Tag = 0;

    // ---- Fields of the capture, geometry and snapshot subsystems
    int ScalePercent = 100;
    int SourceWidth = 0;
    int SourceHeight = 0;
    int FlipMode = 0;
    int MenuMode = 1;
    int FormatIndex = 0;
    QString ProfileFileName;
    int ScreenshotDelay = 0;

    // ---- Lifecycle (app/uMain.cpp)
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void miExitClick();

    // ---- Devices and formats (video/DeviceList.cpp)
    void acRefreshExecute();

    // ---- Live view (video/LiveView.cpp)
    void StopVideo();

    // ---- Geometry (video/Geometry.cpp)
    void ApplyParameters();

    // ---- About and updates (about/)
    void acAboutExecute();
    void miCheckUpdateClick();

    // ---- Snapshots (snapshots/ScreenshotTimer.cpp)
    void Timer3Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool timer3Armed_ = false;
};
