// Screenshot and quit: one snapshot run a set time after the window shows.

#include "app/ParamAccess.h"
#include "app/TextUtil.h"
#include "app/uMain.h"

#include <QAction>

void TfMain::Timer3Timer() {
    Timer3.stop();   // fires once
    if (!VideoRunning()) return;   // no live view: nothing is taken, the program stays
    setWindowTitle(FormatMessageText(GetLString(9), QString::number(Timer3.interval())));
    acScreenshot->trigger();
    StopVideo();
    close();
}
