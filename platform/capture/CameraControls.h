#pragma once
// A camera's own controls (exposure, focus, white balance, the picture's
// brightness, ...), whatever system reaches them: the v4l2 back end
// (platform/capture/v4l2/) fills this from the camera's device node; a
// Windows back end would fill it from the video proc amp and camera control
// interfaces, whose properties have the same shape (range, step, default,
// automatic flag).
//
// Threads: made, used and destroyed on the GUI thread; the change handler is
// called there too. A back end that watches the camera on a thread of its own
// posts one queued call at a time.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

enum class CameraControlType { Integer, Boolean, Menu, Button };

// The group a control belongs to, as the camera sorts them.
enum class CameraControlClass { User, Camera, Other };

struct CameraMenuItem {
    qint64 value = 0;   // what Set takes; menus may have holes between values
    QString caption;    // the driver's
};

struct CameraControl {
    QString name;       // stable, the driver's in lower case: "exposure_time_absolute"
    QString caption;    // the driver's: "Exposure Time, Absolute"
    CameraControlClass controlClass = CameraControlClass::User;
    CameraControlType type = CameraControlType::Integer;
    qint64 minimum = 0;
    qint64 maximum = 0;
    qint64 step = 1;
    qint64 defaultValue = 0;
    qint64 value = 0;   // the camera's, as last read or told; 0 for a button
    std::vector<CameraMenuItem> menu;  // the items that exist, in value order
    bool inactive = false;        // its automatic partner is on: it cannot be set now
    bool readOnly = false;
    bool changesOthers = false;   // setting it may change other controls' values or flags
    bool automatic = false;       // switches others between automatic and manual

    bool operator==(const CameraControl &) const = default;
};

// The value a control would take: clamped into its range and rounded to its
// step (from the minimum); booleans become 0 or 1. Menu values are not
// moved to an item (a hole is refused by Set).
qint64 FitControlValue(const CameraControl &control, qint64 value);

// "name=value" pairs, in the order that respects automatic partners: the
// controls that switch others between automatic and manual first (auto
// exposure off before the exposure time is set), then the rest.
// `controls` tells which names are automatic; unknown names keep their
// place among the rest.
struct ControlSetting {
    QString name;
    qint64 value = 0;
    bool operator==(const ControlSetting &) const = default;
};
std::vector<ControlSetting> OrderForApplying(std::vector<ControlSetting> settings,
                                             const std::vector<CameraControl> &controls);

class CameraControls {
public:
    virtual ~CameraControls() = default;

    // The camera's name, as the device list gives it.
    virtual const QString &CameraName() const = 0;

    // The controls as last read, in the camera's order (by class); empty
    // for a camera without controls. The vector lives as long as this
    // object; its elements are replaced after every Set, Refresh and change
    // the camera tells (take names, not pointers, across those).
    virtual const std::vector<CameraControl> &Controls() const = 0;

    // Why the list is empty: a camera that has no controls or whose system
    // offers none to programs ("The camera "X" has no controls."); empty
    // when there are controls.
    virtual QString NoControlsText() const = 0;

    // Reads every control again. Throws LensoraError when the camera cannot
    // be read (it was unplugged).
    virtual void Refresh() = 0;

    // Sets control `name` to `value` fitted by FitControlValue and returns the
    // value the camera took (it may round differently); a button is pressed
    // whatever the value. Throws LensoraError, changing nothing, with a text
    // that names the control and the camera: an unknown name, a read-only or
    // inactive control, a menu value without an item, a camera held by
    // another program, a camera unplugged.
    virtual qint64 Set(const QString &name, qint64 value) = 0;

    // Sets every control that can be set now to its default: the manual ones
    // first, while their automatic partners may still allow it, then the
    // automatic ones. Throws LensoraError as Set when the camera refuses one;
    // an inactive or read-only control is passed over.
    virtual void ResetAll() = 0;

    // Called when the camera changes values or flags by itself or another
    // program changes them; `Controls()` holds the new state already. At
    // most one call per batch of changes. `gone` is true once the camera was
    // unplugged: no call follows, and Set throws.
    using ChangeHandler = std::function<void(bool gone)>;
    virtual void SetChangeHandler(ChangeHandler handler) = 0;

    const CameraControl *Find(const QString &name) const;
};

// Controls of a camera that offers none to this program: the list is empty
// and NoControlsText says why.
std::unique_ptr<CameraControls> NoCameraControls(const QString &cameraName);

// The text of a camera without controls.
QString NoControlsText(const QString &cameraName);
// What setting a control the camera does not have gives.
QString UnknownControlText(const QString &cameraName, const QString &controlName);
