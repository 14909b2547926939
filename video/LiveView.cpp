#include "app/uMain.h"

void TfMain::StopVideo() {}
