#include "app/AppWindows.h"

#include "about/fAbout.h"
#include "app/LensoraApplication.h"
#include "app/uMain.h"
#include "settings/SettingsMain.h"

TfMain *fMain = nullptr;
TfmAbout *fmAbout = nullptr;
TFormSettings *FormSettings = nullptr;

void CreateWindows() {
    // A default profile that cannot be read is reported once and counts as
    // missing: the windows after it keep their designed bounds too.
    bool readable = true;
    const auto restore = [&readable](IniPropStorage &storage) {
        if (!readable) return;
        readable = false;
        RunGuarded([&] {
            storage.Restore();
            readable = true;
        });
    };
    fMain = new TfMain;
    restore(fMain->ips);
    fmAbout = new TfmAbout;
    restore(fmAbout->ips);
    FormSettings = new TFormSettings;
    restore(FormSettings->ips);
}

void DestroyWindows() {
    delete FormSettings;
    FormSettings = nullptr;
    delete fmAbout;
    fmAbout = nullptr;
    delete fMain;
    fMain = nullptr;
}
