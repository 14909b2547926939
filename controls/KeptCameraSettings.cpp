/*
 * Keeps changed control values per camera in memory, moves them between there and a profile, and
 * puts a list of them onto a camera. Reading replaces the whole state, so it comes before new
 * changes are noted; nothing reaches the profile until it is written. A camera key is either among
 * the kept values or among the dropped ones, not both.
 */
#include "controls/KeptCameraSettings.h"

#include "base/IntegerSyntax.h"
#include "base/LensoraError.h"

namespace {

const QString kSectionPrefix = QStringLiteral("CameraControls ");

// Names are compared exactly, case included. A known name keeps its place, so the order of first
// change survives.
void Put(std::vector<ControlSetting> &settings, const ControlSetting &setting) {
    for (ControlSetting &kept : settings) {
        if (kept.name == setting.name) {
            kept.value = setting.value;
            return;
        }
    }
    settings.push_back(setting);
}

}  // namespace

QString KeptCameraSettings::SectionName(const QString &cameraKey) {
    QString name = cameraKey;
    for (QChar &c : name) {
        if (c == u'[' || c == u']' || c == u'\r' || c == u'\n') c = u'_';
    }
    return kSectionPrefix + name;
}

void KeptCameraSettings::Remember(const QString &cameraKey, const QString &name, qint64 value) {
    Put(settings_[cameraKey], {name, value});
    forgotten_.removeAll(cameraKey);
}

void KeptCameraSettings::Forget(const QString &cameraKey) {
    settings_.erase(cameraKey);
    // Erasing alone would make Write pass over this camera and leave its old section in the
    // profile.
    if (!forgotten_.contains(cameraKey)) forgotten_ << cameraKey;
}

std::vector<ControlSetting> KeptCameraSettings::Of(const QString &cameraKey) const {
    const auto found = settings_.find(cameraKey);
    return found == settings_.end() ? std::vector<ControlSetting>() : found->second;
}

void KeptCameraSettings::Read(const IniFile &ini) {
    settings_.clear();
    forgotten_.clear();
    for (const QString &section : ini.Sections()) {
        if (!section.startsWith(kSectionPrefix) || section.size() == kSectionPrefix.size()) continue;
        // Creates the entry even if no value below is an integer; Write then removes that section
        // and puts nothing back.
        std::vector<ControlSetting> &settings = settings_[section.mid(kSectionPrefix.size())];
        for (const QString &key : ini.Keys(section)) {
            const std::optional<std::int64_t> value = TryStrToInt64(ini.ValueOr(section, key, QString()));
            if (value) Put(settings, {key.trimmed().toLower(), *value});
        }
    }
}

void KeptCameraSettings::Write(IniFile &ini) const {
    for (const QString &cameraKey : forgotten_) ini.RemoveSection(SectionName(cameraKey));
    for (const auto &[cameraKey, settings] : settings_) {
        const QString section = SectionName(cameraKey);
        ini.RemoveSection(section);   // values no longer kept go with it
        std::vector<std::pair<QString, QString>> entries;
        for (const ControlSetting &setting : settings) entries.emplace_back(setting.name, QString::number(setting.value));
        if (!entries.empty()) ini.SetValues(section, entries);
    }
}

QStringList ApplyCameraSettings(CameraControls &controls, const std::vector<ControlSetting> &settings) {
    QStringList refusals;
    // The order is worked out once, from the control list as it stands before the first Set.
    for (const ControlSetting &setting : OrderForApplying(settings, controls.Controls())) {
        try {
            controls.Set(setting.name, setting.value);
        } catch (const LensoraError &error) {
            refusals << error.text();
        }
    }
    return refusals;
}

// `earlier` is a copy, so the caller's list stays as it was: a=1, b=2 with later b=5, c=3 gives
// a=1, b=5, c=3.
std::vector<ControlSetting> MergeSettings(std::vector<ControlSetting> earlier,
                                          const std::vector<ControlSetting> &later) {
    for (const ControlSetting &setting : later) Put(earlier, setting);
    return earlier;
}
