#include "platform/capture/CameraControls.h"

#include "base/LensoraError.h"
#include "platform/capture/Capture.h"

#include <algorithm>

qint64 FitControlValue(const CameraControl &control, qint64 value) {
    if (control.type == CameraControlType::Boolean) return value != 0 ? 1 : 0;
    if (control.maximum < control.minimum) return value;  // a range the driver left empty
    qint64 fitted = std::clamp(value, control.minimum, control.maximum);
    if (control.type == CameraControlType::Integer && control.step > 1) {
        // To the nearest step, a half step rounding up, never past the maximum.
        const qint64 steps = (fitted - control.minimum + control.step / 2) / control.step;
        fitted = std::min(control.minimum + steps * control.step, control.maximum);
    }
    return fitted;
}

std::vector<ControlSetting> OrderForApplying(std::vector<ControlSetting> settings,
                                             const std::vector<CameraControl> &controls) {
    auto isAutomatic = [&controls](const ControlSetting &setting) {
        return std::any_of(controls.begin(), controls.end(), [&setting](const CameraControl &control) {
            return control.automatic && control.name == setting.name;
        });
    };
    std::stable_partition(settings.begin(), settings.end(), isAutomatic);
    return settings;
}

const CameraControl *CameraControls::Find(const QString &name) const {
    for (const CameraControl &control : Controls()) {
        if (control.name == name) return &control;
    }
    return nullptr;
}

QString NoControlsText(const QString &cameraName) {
    return QStringLiteral("The camera \"%1\" has no controls.").arg(cameraName);
}

QString UnknownControlText(const QString &cameraName, const QString &controlName) {
    return QStringLiteral("The camera \"%1\" has no control \"%2\".").arg(cameraName, controlName);
}

namespace {

class NoControls final : public CameraControls {
public:
    explicit NoControls(QString cameraName) : cameraName_(std::move(cameraName)) {}
    const QString &CameraName() const override { return cameraName_; }
    const std::vector<CameraControl> &Controls() const override { return none_; }
    QString NoControlsText() const override { return ::NoControlsText(cameraName_); }
    void Refresh() override {}
    qint64 Set(const QString &name, qint64) override { throw UnknownControl(name); }
    void ResetAll() override {}
    void SetChangeHandler(ChangeHandler) override {}

private:
    LensoraError UnknownControl(const QString &name) const {
        return LensoraError(UnknownControlText(cameraName_, name));
    }
    QString cameraName_;
    std::vector<CameraControl> none_;
};

}  // namespace

std::unique_ptr<CameraControls> NoCameraControls(const QString &cameraName) {
    return std::make_unique<NoControls>(cameraName);
}

std::unique_ptr<CameraControls> CaptureBackend::OpenControls(int deviceIndex) {
    const std::vector<CaptureDevice> &devices = Devices();
    if (deviceIndex < 0 || deviceIndex >= static_cast<int>(devices.size()))
        throw LensoraError(QStringLiteral("No video device has been chosen."));
    return NoCameraControls(devices[static_cast<std::size_t>(deviceIndex)].name);
}
