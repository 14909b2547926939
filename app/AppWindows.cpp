#include "app/AppWindows.h"

#include "about/fAbout.h"
#include "app/LensoraApplication.h"
#include "app/uMain.h"
#include "settings/SettingsMain.h"

TfMain *fMain = nullptr;
TfmAbout *fmAbout = nullptr;
TFormSettings *FormSettings = nullptr;

void CreateWindows() {
    // A default profile that cannot be read is reported and counts as
    // missing: the window keeps its designed bounds.
    fMain = new TfMain;
    RunGuarded([] { fMain->ips.Restore(); });
    fmAbout = new TfmAbout;
    RunGuarded([] { fmAbout->ips.Restore(); });
    FormSettings = new TFormSettings;
    RunGuarded([] { FormSettings->ips.Restore(); });
}

void DestroyWindows() {
    delete FormSettings;
    FormSettings = nullptr;
    delete fmAbout;
    fmAbout = nullptr;
    delete fMain;
    fMain = nullptr;
}
