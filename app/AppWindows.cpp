#include "app/AppWindows.h"

#include "about/fAbout.h"
#include "app/uMain.h"
#include "settings/SettingsMain.h"

TfMain *fMain = nullptr;
TfmAbout *fmAbout = nullptr;
TFormSettings *FormSettings = nullptr;

void CreateWindows() {
    fMain = new TfMain;
    fMain->ips.Restore();
    fmAbout = new TfmAbout;
    fmAbout->ips.Restore();
    FormSettings = new TFormSettings;
    FormSettings->ips.Restore();
}

void DestroyWindows() {
    delete FormSettings;
    FormSettings = nullptr;
    delete fmAbout;
    fmAbout = nullptr;
    delete fMain;
    fMain = nullptr;
}
