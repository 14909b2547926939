// Screenshot and quit: one snapshot run a set time after the window shows.

#include "app/LensoraApplication.h"
#include "app/ParamAccess.h"
#include "app/RunMode.h"
#include "base/TextUtil.h"
#include "app/uMain.h"

#include <QAction>

namespace {
// An unattended run that cannot take its snapshot ends at once as failed:
// waiting would only keep a script waiting. With a display and nothing failed
// so far, a stopped view keeps the program open for whoever is at the screen.
bool EndsWithoutSnapshot(bool viewRunning) {
    const RunMode &mode = CurrentRunMode();
    if (!mode.unattended) return false;
    return viewRunning || mode.headless || LensoraApplication::ReportedErrorCount() > 0;
}
}  // namespace

void TfMain::Timer3Timer() {
    Timer3.stop();   // fires once
    // The camera did not come (back) within the delay.
    if (WaitingForCamera()) {
        LensoraApplication::ReportError(NotConnectedText());
        StopVideo();
        close();
        return;
    }
    const bool viewRunning = VideoRunning();
    // The view reads "running" after a start that failed half-way; the
    // snapshot command is enabled only when the camera really started.
    if (!(viewRunning && acScreenshot->isEnabled()) && EndsWithoutSnapshot(viewRunning)) {
        LensoraApplication::ReportError(QStringLiteral("No snapshot was taken: the live view is not running."));
        if (viewRunning) StopVideo();
        close();
        return;
    }
    if (!viewRunning) return;   // no live view: nothing is taken, the program stays
    setWindowTitle(FormatMessageText(GetLString(9), QString::number(Timer3.interval())));
    acScreenshot->trigger();
    StopVideo();
    close();
}
