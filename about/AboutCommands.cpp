#include "about/fAbout.h"
#include "app/AppWindows.h"
#include "app/uMain.h"

void TfMain::acAboutExecute() { fmAbout->setVisible(!fmAbout->isVisible()); }

void TfMain::miCheckUpdateClick() {}
