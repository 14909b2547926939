#include "app/uMain.h"

#include "app/AppPaths.h"
#include "app/LensoraApplication.h"
#include "base/LensoraError.h"
#include "app/ParamAccess.h"
#include "app/Profiles.h"

#include "video/VideoWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

TfMain::TfMain(QWidget *parent)
    : QMainWindow(parent), ips(this, QStringLiteral("Height;Left;Top;Width"), DefaultProfileFileName) {
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("Lensora"));
    move(100, 100);   // the frame's place, as rows 9 and 10 mean it
    resize(320, 200);

    VideoBox = new QWidget(this);
    VideoBox->setObjectName(QStringLiteral("VideoBox"));
    VideoBox->setAutoFillBackground(true);
    QPalette palette = VideoBox->palette();
    palette.setColor(QPalette::Window, Qt::white);
    VideoBox->setPalette(palette);
    setCentralWidget(VideoBox);
    VideoBox->installEventFilter(this);

    VideoWindow = new VideoWindowWidget(VideoBox);
    VideoWindow->setObjectName(QStringLiteral("VideoWindow"));
    // Mouse presses on the picture reach the window (popup menu).
    VideoWindow->setAttribute(Qt::WA_TransparentForMouseEvents);

    VideoCapFilters = new QComboBox(this);
    VideoCapFilters->setObjectName(QStringLiteral("VideoCapFilters"));
    VideoCapFilters->hide();
    VideoFormats = new QComboBox(this);
    VideoFormats->setObjectName(QStringLiteral("VideoFormats"));
    VideoFormats->hide();

    Label2 = new QLabel(QStringLiteral("Label2"), VideoBox);
    Label2->setGeometry(0, 0, 1, 1);

    // Fills the panel (its layout holds nothing else) while the view waits
    // for its camera.
    WaitingLabel = new QLabel(VideoBox);
    WaitingLabel->setObjectName(QStringLiteral("WaitingLabel"));
    WaitingLabel->setAlignment(Qt::AlignCenter);
    WaitingLabel->setWordWrap(true);
    WaitingLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The window's size is the profile's: the text never asks for room.
    WaitingLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    WaitingLabel->hide();
    auto *waitingLayout = new QVBoxLayout(VideoBox);
    waitingLayout->setContentsMargins(8, 8, 8, 8);
    waitingLayout->addWidget(WaitingLabel);

    CreateActions();
    CreateMenus();

    Timer3.setObjectName(QStringLiteral("Timer3"));
    // A coarse timer may fire 5 % early or late: a script's delay is meant.
    Timer3.setTimerType(Qt::PreciseTimer);
    connect(&Timer3, &QTimer::timeout, this, Guarded(this, &TfMain::Timer3Timer));
    ConnectCameraWaitTimers();
    ips.onSavedProperties = [this](IniFile &ini) {
        SaveAlwaysOnTop(ini);
        SaveCameraSettings(ini);
    };
    ips.onRestoringProperties = [this](const IniFile &ini) {
        RestoreAlwaysOnTop(ini);
        RestoreCameraSettings(ini);
    };

    FormCreate();
}

TfMain::~TfMain() { FormDestroy(); }

namespace {

CaptureBackendMaker &BackendMaker() {
    static CaptureBackendMaker maker = &CreateCaptureBackend;
    return maker;
}

}  // namespace

void SetCaptureBackendMakerForTests(CaptureBackendMaker maker) {
    BackendMaker() = maker ? std::move(maker) : CaptureBackendMaker(&CreateCaptureBackend);
}

void TfMain::FormCreate() {
    Label2->clear();
    // Without a working media framework the program still runs; every capture
    // command then reports why.
    RunGuarded([this] {
        CaptureGraph = BackendMaker()(
            [this](const VideoFrame &frame) {
                VideoWindow->SetFrame(frame);
                if (CameraSettingsPending) RunGuarded([this] { ApplyCameraSettings(); });
            },
            [this](const QString &text) { RunGuarded([&] { StreamFailed(text); }); });
        CaptureGraph->SetDevicesChangedHandler([this] { RunGuarded([this] { DevicesChanged(); }); });
        CaptureGraph->RefreshDevices();
        // Frames are prepared for the size they are seen at, and not at all
        // while nobody sees them.
        VideoWindow->OnSeenSizeChanged([this](QSize seen) {
            if (CaptureGraph) CaptureGraph->SetDisplaySize(seen);
        });
    });
    ScalePercent = 100;
    ScreenshotDelay = 0;
}

void TfMain::FormDestroy() {
    if (CaptureGraph) CaptureGraph->Stop();
    CaptureGraph.reset();
}

void TfMain::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) RunGuarded([this] { FormShow(); });
}

void TfMain::FormShow() {
    // The window is shown again whenever its border changes; the timed
    // snapshot is armed by the first showing only.
    if (timer3Armed_) return;
    timer3Armed_ = true;
    // Interval shooting takes the delay for its first run and does not quit
    // after it.
    if (IntervalSeconds > 0) {
        StartIntervalShooting();
    } else if (ScreenshotDelay >= 1) {
        Timer3.start();
    }
    // After the window is painted, with the live view that the profile started.
    if (RecordSeconds >= 1) QTimer::singleShot(0, this, Guarded(this, &TfMain::StartRecordRun));
    if (std::exchange(startWhenShown_, false)) QTimer::singleShot(0, this, Guarded(this, &TfMain::acStartExecute));
}

void TfMain::closeEvent(QCloseEvent *event) {
    RunGuarded([this] { FormClose(); });
    event->accept();
    QCoreApplication::exit(0);
}

void TfMain::FormClose() {
    CommitSettingsEdit();
    Tag = 0;
    Recording.CancelTimedRun();   // closing already
    StopShotRun();                // a burst going on takes no more shots
    StopIntervalShooting();       // the time-lapse file complete
    StopRecording();      // the file complete before the program ends
    // A camera still opening is left: nothing may wait for it once the
    // window is gone.
    if (CaptureGraph) CaptureGraph->Stop();
    RecordBounds();
    // A profile that cannot be written is reported, but never keeps the user
    // from quitting (a timed snapshot run must end too). A script's overrides
    // may be meant for its own run only.
    if (!NoSave) RunGuarded([] { SaveProfile(QString()); });
}

void TfMain::miExitClick() { close(); }
