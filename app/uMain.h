#pragma once
// The main window. Its handlers are defined in the folders of their subsystems;
// the members below are grouped by the file that defines them.

#include "platform/IniPropStorage.h"
#include "platform/capture/Capture.h"
#include "controls/KeptCameraSettings.h"
#include "platform/media/TimelapseWriter.h"
#include "snapshots/RecordingSession.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QMenu;
class TfCameraControls;
class VideoWindowWidget;

class TfMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfMain(QWidget *parent = nullptr);
    ~TfMain() override;

    // ---- Components (app/uMain.cpp, app/MainMenu.cpp)
    QWidget *VideoBox = nullptr;     // panel filling the client area, white
    VideoWindowWidget *VideoWindow = nullptr;   // the picture inside VideoBox, black
    QLabel *Label2 = nullptr;        // 1x1 label, caption cleared at creation
    QTimer Timer3;                   // screenshot-and-quit, one shot
    IniPropStorage ips;

    // Capture: the back end (device list, one stream, the newest frame) and
    // the device the next start opens (the last one listed or chosen; -1 none).
    std::unique_ptr<CaptureBackend> CaptureGraph;
    int VideoSourceDevice = -1;
    // Never shown: the device names, and the chosen device's format texts.
    QComboBox *VideoCapFilters = nullptr;
    QComboBox *VideoFormats = nullptr;

    // Actions. Each one is also added to the window, so its shortcut works
    // wherever its menu item sits.
    QAction *acStart = nullptr;
    QAction *acRefresh = nullptr;
    QAction *acScale = nullptr;
    QAction *acShowSettingsForm = nullptr;
    QAction *acCenter = nullptr;
    QAction *acStepLeft = nullptr;
    QAction *acStepRight = nullptr;
    QAction *acStepUp = nullptr;
    QAction *acStepDown = nullptr;
    QAction *acScreenshot = nullptr;
    QAction *acAbout = nullptr;
    QAction *acTopLeft = nullptr;
    // Later commands: no caption slot (localization/UnslottedCaptions.h).
    QAction *acRecord = nullptr;
    QAction *acCancelShots = nullptr;   // Esc; in no menu
    QAction *acCameraControls = nullptr;

    // The main menu has one top item, "Menu", holding every command; the
    // popup menu pm1 is empty in the design. Commands move between the two.
    QMenu *miMainMenu = nullptr;
    QMenu *pm1 = nullptr;
    QAction *miAbout = nullptr;
    QAction *miCheckUpdate = nullptr;
    QAction *miSep = nullptr;
    QAction *miStart = nullptr;
    QAction *miScreenshot = nullptr;
    QAction *miRecord = nullptr;        // no caption slot
    QAction *miCameraControls = nullptr;   // no caption slot
    QAction *miSep1 = nullptr;
    QMenu *miVideo = nullptr;
    QMenu *miSettings = nullptr;
    QAction *miShowSettingsForm = nullptr;
    QAction *miSetCurrentProfile = nullptr;
    QAction *miLoadProfile = nullptr;
    QAction *miSaveProfile = nullptr;
    QAction *miLoadSettingsOnly = nullptr;
    QAction *miResetSettingsOnly = nullptr;
    QAction *miResetProfile = nullptr;
    QMenu *miScale = nullptr;
    QAction *miScale00 = nullptr;
    QAction *miScale50 = nullptr;
    QAction *miScale100 = nullptr;
    QAction *miScale150 = nullptr;
    QAction *miScale200 = nullptr;
    QAction *miScale300 = nullptr;
    QAction *miScalePlus10 = nullptr;
    QAction *miScaleMinus10 = nullptr;
    QAction *miScalePlus100 = nullptr;
    QAction *miScaleMinus100 = nullptr;
    QMenu *miPosition = nullptr;
    QAction *miPosCenter = nullptr;
    QAction *miPosTopLeft = nullptr;
    QAction *miStepLeft = nullptr;
    QAction *miStepRight = nullptr;
    QAction *miStepUp = nullptr;
    QAction *miStepDown = nullptr;
    QAction *miAlwaysOnTop = nullptr;   // no caption slot
    QAction *miRefreshDevicesList = nullptr;
    QAction *miDisplayFormBorders = nullptr;
    QAction *mi1 = nullptr;
    QAction *miNotDelete = nullptr;
    QMenu *miLocalization = nullptr;
    QAction *miSetLanguageFile = nullptr;
    QAction *miSetEnglish = nullptr;
    QAction *miSetFrench = nullptr;
    QAction *miSetRussian = nullptr;
    QAction *miDumpCurrentLanguage = nullptr;
    QAction *miSep2 = nullptr;
    QAction *miExit = nullptr;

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
    int RecordSeconds = 0;   // -record=: a timed recording run when 1 or more
    bool NoSave = false;     // --no-save: closing does not write the profile

    // ---- Lifecycle (app/uMain.cpp)
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void miExitClick();

    // ---- Profile commands (app/ProfileCommands.cpp)
    void miSetCurrentProfileClick();
    void miLoadProfileClick();
    void miSaveProfileClick();
    void miLoadSettingsOnlyClick();
    void miResetSettingsOnlyClick();
    void miResetProfileClick();

    // ---- Devices and formats (video/DeviceList.cpp)
    void acRefreshExecute();
    void miVideoClick();
    void miNotDeleteClick(QAction *sender);
    void VideoCapFiltersClick();
    void RestoreChoice();
    // The device and format items of the "Video" menu, in creation order
    // (guarded: a caption walk lets events run, which may rebuild the menu).
    QList<QPointer<QAction>> VideoMenuItems;

    // ---- Live view (video/LiveView.cpp)
    void acStartExecute();
    // Starts the stream of VideoSourceDevice in the chosen format (the
    // default format rule without one); raises when it cannot.
    void StartStream();
    void StopVideo();
    // While the live view runs (acStart's Tag is 1, also after a start that
    // failed half-way).
    bool VideoRunning() const;
    void PlaceVideo(int w, int h, int s);

    // ---- Cameras that come and go (video/CameraWait.cpp)
    // What the view waits for: the camera row 1 names (a plain name or a
    // qualified one, as the device list matches it), or the device that went
    // away (its name, and its stable id where known) in its format (a
    // description text; empty for the default format rule).
    struct CameraWait {
        bool byRowOne = false;
        QString name;
        QString stableId;
        QString format;
        bool record = false;   // a recording ran: a new one starts on return
    };
    // The view waits: it reads "running" (F2 stops waiting), shows that it
    // waits in the picture area, and starts by itself once the camera is
    // listed.
    void WaitForCamera(const CameraWait &wait);
    void EndWaiting();
    bool WaitingForCamera() const { return waiting_; }
    // The back end's news: devices added or removed.
    void DevicesChanged();
    // The back end's news: the running stream failed (already stopped).
    void StreamFailed(const QString &text);
    // The waiting text in the language of row 24 (called again when it changes).
    void ShowWaitingText();
    // "The camera "X" is not connected." for what the view waits for.
    QString NotConnectedText() const;
    QLabel *WaitingLabel = nullptr;   // in VideoBox, shown while waiting; no caption slot

    // ---- Geometry and menus (video/Geometry.cpp)
    void miScale00Click(QAction *sender);
    void miScalePlus10Click(QAction *sender);
    void CheckScaleItem(QMenu *menu);
    void acStepLeftExecute();
    void acStepRightExecute();
    void acStepUpExecute();
    void acStepDownExecute();
    void acCenterExecute();
    void acTopLeftExecute();
    void FormResize();
    void WindowMoved();
    // Writes the window's size into rows 7 and 8 and, where the window system
    // tells it, its position into rows 9 and 10; bounds that the rows gave it
    // leave them as they are.
    void RecordBounds();
    // Sets the window's bounds from rows 7-10: a size the screens can show, a
    // title bar on a screen. The rows keep what they say.
    void PlaceFromRows();
    void FormMouseDown(Qt::MouseButton button, QPoint at);
    void miDisplayFormBordersClick();
    void miMainMenuClick();
    void pm1Popup();
    static void MoveMenuItems(QMenu *from, QMenu *to);
    void ApplyParameters();
    // Sets the border style (sizeable or none) keeping the window in place.
    void SetBorder(bool sizeable);

    // ---- Always on top (video/Geometry.cpp)
    void miAlwaysOnTopClick();
    // Keeps the window above the others, or not, keeping it in place.
    void SetAlwaysOnTop(bool onTop);
    bool AlwaysOnTop() const;
    // The profile key of its own in the window's section.
    void SaveAlwaysOnTop(IniFile &ini) const;
    void RestoreAlwaysOnTop(const IniFile &ini);

    // ---- Menus (app/MainMenu.cpp)
    // Runs the enabled command whose shortcut is the pressed key, for a key
    // that the settings or the about window left unused; false when there is
    // none (or more than one).
    bool RunShortcutOf(const QKeyEvent *event);

    // ---- Settings window (settings/)
    void acShowSettingsFormExecute();
    // Takes what is being typed into the settings grid into its cell; runs
    // before every command of this window, as each may read the grid.
    void CommitSettingsEdit();

    // ---- Localization (localization/)
    void miSetLanguageFileClick();
    void miSetEnglishClick();
    void miSetFrenchClick();
    void miSetRussianClick();
    void miDumpCurrentLanguageClick();
    // The captions of the commands without a slot, in the built-in language
    // that row 24 names (English for a language file).
    void SetUnslottedCaptions();

    // ---- About and updates (about/)
    void acAboutExecute();
    void miCheckUpdateClick();

    // ---- Snapshots (snapshots/SnapshotRun.cpp, snapshots/ScreenshotTimer.cpp)
    // One shot of a run: the picture as taken (mode 3 keeps the raw frame only
    // while it scales it) and, once written, nothing.
    struct ShotSlot {
        QImage rawFrame;
        QImage shot;
        qint64 frameKey = 0;   // the camera frame taken in mode 0 (VideoFrame::cacheKey)
    };
    // The run's shots by number, made when taken and dropped when written, so
    // memory grows with the shots held, not with the count asked for.
    std::map<int, ShotSlot> ShotSlots;
    void acScreenshotExecute();
    // Esc: an interactive run takes no more shots (those taken are written)
    // and interval shooting ends; an unattended one goes on. F6 during a run
    // ends the burst alone.
    void acCancelShotsExecute();
    // The rest of the running burst is not taken, whoever runs it.
    void StopShotRun();
    bool ShotRunActive() const;
    // What an interactive run wrote, in the title for a few seconds in place
    // of the usual title (snapshots/ShotNotice.cpp).
    void ShowShotNotice(const QString &notice);
    void EndShotNotice();
    void TakeShot(int i);
    void WriteShot(int i);
    void Timer3Timer();

    // ---- Interval shooting (snapshots/IntervalShooting.cpp)
    // --interval=, --count=, --timelapse=, from the command line.
    double IntervalSeconds = 0;   // 0: none
    int IntervalCount = 0;        // runs; 0 until the program is closed
    double TimelapseFps = 0;      // 0: no time-lapse file
    // Once the window shows: the first run after ScreenshotDelay (when it is
    // 1 or more), then one every IntervalSeconds from that first run's time;
    // opens the time-lapse file first when one is asked for. An unattended
    // session closes the window after its last run.
    void StartIntervalShooting();
    // Ends it (Esc, closing), the time-lapse file complete.
    void StopIntervalShooting();
    bool IntervalShootingRuns() const { return intervalRuns_; }
    // A shot's camera frame, into the time-lapse file while one is written.
    void AddTimelapseFrame(const VideoFrame &frame);

    // ---- Recording (snapshots/Recording.cpp)
    RecordingSession Recording;
    // F7: starts recording the live view's stream into a file named like the
    // shots (.mkv), or stops it; ignored while a recording starts.
    void acRecordExecute();
    // Stops a recording, its file complete; the live view goes on.
    void StopRecording();
    bool RecordingRuns() const { return Recording.Runs(); }
    void SetRecordCaption();
    // The title without what a recording puts before it, nor a shot notice.
    QString UsualTitle() const;
    void SetUsualTitle(const QString &title);
    // -record=: once the window shows, records RecordSeconds and quits.
    void StartRecordRun();

    // ---- Camera controls (controls/CameraControlsCommands.cpp)
    // F8: shows the "Camera Controls" window of the chosen camera (made when
    // first asked for), or brings it to the front.
    void acCameraControlsExecute();
    // The chosen camera's controls, opened when first needed and kept while
    // that camera stays chosen; null when no camera is chosen. Throws
    // LensoraError when they cannot be opened.
    CameraControls *ChosenCameraControls();
    // The window shows the chosen camera's controls again (another camera
    // chosen, the list read again); the open ones are closed.
    void ChosenCameraChanged();
    // Closes the open controls (the window shows none meanwhile).
    void ReleaseCameraControls();
    // The profile section key of the chosen camera's kept values: its name,
    // or, where another listed camera has that name, the name with its
    // stable id (as row 1 is written), so that twins keep values apart.
    // Empty when no camera is chosen.
    QString ChosenCameraKey() const;
    // After the first frame of every stream start (some drivers reset their
    // controls when streaming starts): the values kept for the camera, then
    // this run's --control= values, in the order automatic partners need.
    void ApplyCameraSettings();
    void SaveCameraSettings(IniFile &ini) const;
    void RestoreCameraSettings(const IniFile &ini);
    KeptCameraSettings CameraSettings;
    std::vector<ControlSetting> RunControlSettings;   // --control=, this run only
    TfCameraControls *CameraControlsWindow = nullptr;
    bool CameraSettingsPending = false;   // set by a start, cleared by the first frame

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // VideoBox's resizes (the menu bar shown or hidden): scale 0 follows them.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<CameraControls> cameraControls_;   // of the camera below
    int cameraControlsDevice_ = -1;
    QString cameraControlsKey_;   // ChosenCameraKey() when they were opened
    void CreateActions();
    void CreateMenus();
    // False when no recording was starting.
    bool RecordingStarted();
    void RecordingEnded();
    // The usual title as shown, after what a recording puts before it.
    void ShowUsualTitle(const QString &title);
    QString shotNotice_;         // while the title shows it
    QString titleUnderNotice_;   // the usual title meanwhile
    QTimer shotNoticeTimer_;
    void IntervalTick();
    // The moment run `run` (from 0) is due, in ms of intervalClock_.
    qint64 IntervalRunDueMs(int run) const;
    bool intervalRuns_ = false;
    int intervalRun_ = 0;            // the run the timer waits for
    QElapsedTimer intervalClock_;    // from the session's start
    QTimer intervalTimer_;
    std::unique_ptr<TimelapseWriter> timelapse_;
    // Starts recording into `path`.
    void StartRecordingInto(const QString &path);
    void ConnectCameraWaitTimers();
    void TryResume();
    void LoseCamera(const QString &text, const CameraWait &wait);
    bool CameraListed(const CameraWait &wait) const;
    bool timer3Armed_ = false;
    // The auto start of an interactive start-up, run once the window shows
    // (the window answers while the camera opens).
    bool startWhenShown_ = false;

    // Cameras that come and go (video/CameraWait.cpp).
    struct StreamedDevice {
        QString name;
        QString stableId;
        QString format;   // the chosen format's text; empty: the default rule
    };
    StreamedDevice streamed_;        // of the last stream started
    bool waiting_ = false;
    CameraWait wait_;                // while waiting_
    bool startingStream_ = false;    // within StartStream: news of devices waits
    bool devicesStale_ = false;      // news of devices came while it could not be taken
    QTimer resumeRetry_;             // a camera listed again that did not start yet
    QTimer failureGrace_;            // a stream failed while its camera was still listed
    QString graceText_;              // that failure's text
    CameraWait graceWait_;           // and what the view would wait for

    // The bounds PlaceFromRows gave the window, until it has others.
    struct BoundsFromRows {
        std::optional<QSize> size;
        std::optional<QPoint> pos;
    } boundsFromRows_;
};

// Sets an action's caption while the menu items bound to it keep theirs (a
// language text gives the action and each item a caption of its own); later
// changes of the action's caption are followed as before.
void SetActionCaptionAlone(QAction *action, const QString &caption);

// The caption a menu item shows (without the shortcut text that an item bound
// to an action displays after a tab).
QString MenuItemCaption(const QAction *item);
void SetMenuItemCaption(QAction *item, const QString &caption);

// What the main window makes its capture back end with: CreateCaptureBackend,
// unless a harness that must not reach the real devices (a fuzzer running
// thousands of inputs a second) gives a maker of its own; an empty maker
// restores CreateCaptureBackend.
using CaptureBackendMaker =
    std::function<std::unique_ptr<CaptureBackend>(FrameHandler onFrame, StreamErrorHandler onStreamError)>;
void SetCaptureBackendMakerForTests(CaptureBackendMaker maker);
