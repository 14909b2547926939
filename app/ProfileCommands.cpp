// The profile commands of the main window's "Settings" menu.

#include "app/AppWindows.h"
#include "app/Profiles.h"
#include "app/uMain.h"
#include "settings/SettingsMain.h"

void TfMain::miSetCurrentProfileClick() { SetCurrentProfile(); }

void TfMain::miLoadProfileClick() {
    const QString name = FormSettings->ChooseFileToOpen();
    // An empty name would make LoadProfile read ProfileFileName instead, so it stops here.
    if (!name.isEmpty()) LoadProfile(name, true);
}

void TfMain::miSaveProfileClick() {
    const QString name = FormSettings->ChooseFileToSave();
    if (!name.isEmpty()) SaveProfile(name);
}

void TfMain::miLoadSettingsOnlyClick() {
    const QString name = FormSettings->ChooseFileToOpen();
    // False fills the grid without applying it or restoring bounds, but a stored ParameterCount of
    // 0 still applies the defaults.
    if (!name.isEmpty()) LoadProfile(name, false);
}

void TfMain::miResetSettingsOnlyClick() { ResetSettings(); }

// Overwrites the default profile file, then loads it.
void TfMain::miResetProfileClick() { ResetProfile(); }
