#include "app/uMain.h"

// The device and format lists come with the capture subsystem.
void TfMain::acRefreshExecute() {}

void TfMain::miVideoClick() { acRefreshExecute(); }

void TfMain::miNotDeleteClick(QAction *) {}

void TfMain::RestoreChoice() {}
