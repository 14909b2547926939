// Showing and hiding the settings window, and what is typed into its grid
// when a main-window command runs.

#include "app/AppWindows.h"
#include "app/uMain.h"
#include "settings/SettingsMain.h"

#include <QAction>

void TfMain::CommitSettingsEdit() {
    if (FormSettings) FormSettings->CommitOpenEdit();
}

void TfMain::acShowSettingsFormExecute() {
    if (FormSettings->isMinimized()) {
        FormSettings->showNormal();
        if (FormSettings->isVisible()) {
            acShowSettingsForm->setChecked(true);
            return;
        }
    }
    FormSettings->setVisible(!FormSettings->isVisible());
    acShowSettingsForm->setChecked(FormSettings->isVisible());
}
