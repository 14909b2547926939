#pragma once
// The control values a user changed, kept per camera in the profile: one
// section per camera, "[CameraControls <camera name>]", holding
// "control_name=value" lines in the order they were first changed. Only
// changed values are kept, so a camera's own defaults and automatic modes
// stay in charge of everything else. Builds that know nothing of these
// sections keep them as unknown sections.

#include "platform/IniFile.h"
#include "platform/capture/CameraControls.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class KeptCameraSettings {
public:
    // The profile section of `cameraKey` (the camera's name; characters an
    // INI header cannot hold become '_').
    static QString SectionName(const QString &cameraKey);

    // Notes that the user set `name` to `value` on the camera.
    void Remember(const QString &cameraKey, const QString &name, qint64 value);
    // Drops the camera's values ("Defaults").
    void Forget(const QString &cameraKey);
    // The camera's values, in the order first changed; empty when none.
    std::vector<ControlSetting> Of(const QString &cameraKey) const;

    // Replaces what is kept by the sections of `ini`; values that are no
    // integers are passed over.
    void Read(const IniFile &ini);
    // Writes every camera's section, replacing the one in `ini`; a camera
    // whose values were all dropped loses its section.
    void Write(IniFile &ini) const;

private:
    std::map<QString, std::vector<ControlSetting>> settings_;  // by camera key
    QStringList forgotten_;  // keys whose sections Write takes out
};

// Sets `settings` on `controls` in the order that respects automatic
// partners (OrderForApplying). Goes on after a refusal; returns the texts of
// the refusals, empty when every value was taken.
QStringList ApplyCameraSettings(CameraControls &controls, const std::vector<ControlSetting> &settings);

// `later` on top of `earlier`: a name in both takes the later value, at the
// earlier place.
std::vector<ControlSetting> MergeSettings(std::vector<ControlSetting> earlier,
                                          const std::vector<ControlSetting> &later);
