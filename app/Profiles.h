#pragma once
// Profiles: the INI files that hold the parameter values, the window bounds,
// the value column's width and the usage counters.

#include <QChar>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

inline constexpr const char *kSettingsSection = "TApplication.FormSettings";

// `fileName` empty means ProfileFileName. With `applyAll` the windows' bounds
// are restored from the file and the values applied. `parametersText` holds
// row overrides split with the two separators.
void LoadProfile(const QString &fileName, bool applyAll, const QString &parametersText = QString(),
                 QChar pairSeparator = u'&', QChar valueSeparator = u'=');
// `fileName` empty means ProfileFileName.
void SaveProfile(const QString &fileName);
void SetCurrentProfile();
void ResetSettings();
void ResetProfile();

// The three usage counters as read at the last profile load, "SE.ST.SL".
QString UsageSummary();

// The key of the profile's own section that switches the automatic update
// checks off for that profile: "UpdateCheck=0". Builds that do not know it
// keep it, as they keep every unknown key.
inline constexpr const char *kUpdateCheckKey = "UpdateCheck";
// False when the profile loaded last holds UpdateCheck with a value that
// reads as 0; true for any other value and without the key.
bool ProfileAllowsUpdateCheck();

// The clock of the usage counters; tests replace it.
void SetProfileClock(std::function<QDateTime()> clock);
