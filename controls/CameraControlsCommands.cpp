// The main window's side of camera controls: the chosen camera's controls,
// its window, the values kept in the profile and those of the command line.

#include "app/ParamAccess.h"
#include "app/ParameterRows.h"
#include "app/uMain.h"
#include "base/LensoraError.h"
#include "controls/CameraControlsWindow.h"

#include <QStringList>

CameraControls *TfMain::ChosenCameraControls() {
    if (!CaptureGraph) return nullptr;
    const std::vector<CaptureDevice> &devices = CaptureGraph->Devices();
    if (VideoSourceDevice < 0 || VideoSourceDevice >= static_cast<int>(devices.size())) {
        cameraControls_.reset();
        return nullptr;
    }
    const QString key = ChosenCameraKey();
    if (cameraControls_ && cameraControlsDevice_ == VideoSourceDevice && cameraControlsKey_ == key)
        return cameraControls_.get();
    if (CameraControlsWindow) CameraControlsWindow->SetControls(nullptr);
    cameraControls_.reset();
    cameraControls_ = CaptureGraph->OpenControls(VideoSourceDevice);
    cameraControlsDevice_ = VideoSourceDevice;
    cameraControlsKey_ = key;
    cameraControls_->SetChangeHandler([this](bool gone) {
        if (CameraControlsWindow) CameraControlsWindow->CameraChanged(gone);
    });
    if (CameraControlsWindow) CameraControlsWindow->SetControls(cameraControls_.get());
    return cameraControls_.get();
}

QString TfMain::ChosenCameraKey() const {
    if (!CaptureGraph) return QString();
    const std::vector<CaptureDevice> &devices = CaptureGraph->Devices();
    if (VideoSourceDevice < 0 || VideoSourceDevice >= static_cast<int>(devices.size())) return QString();
    return DeviceChoiceText(devices, static_cast<std::size_t>(VideoSourceDevice));
}

void TfMain::ReleaseCameraControls() {
    if (CameraControlsWindow) CameraControlsWindow->SetControls(nullptr);
    cameraControls_.reset();
    cameraControlsDevice_ = -1;
}

void TfMain::ChosenCameraChanged() {
    ReleaseCameraControls();
    if (CameraControlsWindow && CameraControlsWindow->isVisible()) {
        try {
            ChosenCameraControls();
        } catch (const LensoraError &error) {
            CameraControlsWindow->SetControls(nullptr, error.text());
        }
    }
}

void TfMain::acCameraControlsExecute() {
    if (!CameraControlsWindow) {
        CameraControlsWindow = new TfCameraControls(this);
        CameraControlsWindow->onUserSet = [this](const QString &name, qint64 value) {
            CameraSettings.Remember(cameraControlsKey_, name, value);
        };
        CameraControlsWindow->onDefaults = [this] { CameraSettings.Forget(cameraControlsKey_); };
        // Closed, the window needs no second handle on the camera.
        CameraControlsWindow->onClosed = [this] { ReleaseCameraControls(); };
    }
    CameraControlsWindow->SetLanguage(GetParamText(Row::Language));
    try {
        CameraControls *controls = ChosenCameraControls();
        CameraControlsWindow->SetControls(controls);
    } catch (const LensoraError &error) {
        // The window says why; a message box would only repeat it.
        CameraControlsWindow->SetControls(nullptr, error.text());
    }
    CameraControlsWindow->show();
    CameraControlsWindow->raise();
    CameraControlsWindow->activateWindow();
}

void TfMain::ApplyCameraSettings() {
    CameraSettingsPending = false;
    if (!CaptureGraph || VideoSourceDevice < 0 ||
        VideoSourceDevice >= static_cast<int>(CaptureGraph->Devices().size()))
        return;
    const std::vector<ControlSetting> settings = MergeSettings(CameraSettings.Of(ChosenCameraKey()), RunControlSettings);
    if (settings.empty()) return;
    CameraControls *controls = ChosenCameraControls();
    if (!controls) return;
    const QStringList refusals = ::ApplyCameraSettings(*controls, settings);
    if (CameraControlsWindow && CameraControlsWindow->isVisible()) {
        CameraControlsWindow->CameraChanged(false);
    } else {
        ReleaseCameraControls();   // opened for this only
    }
    if (!refusals.isEmpty()) throw LensoraError(refusals.join(u'\n'));
}

void TfMain::SaveCameraSettings(IniFile &ini) const { CameraSettings.Write(ini); }

void TfMain::RestoreCameraSettings(const IniFile &ini) { CameraSettings.Read(ini); }
