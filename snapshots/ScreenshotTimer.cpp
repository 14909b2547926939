#include "app/uMain.h"

// Screenshot and quit: fires once; without a running live view nothing is
// taken and the program stays open.
void TfMain::Timer3Timer() {
    Timer3.stop();
}

void TfMain::acScreenshotExecute() {}
