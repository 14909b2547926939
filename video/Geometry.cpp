#include "app/ParamAccess.h"
#include "app/uMain.h"

void TfMain::ApplyParameters() {
    Tag = 0;
    StopVideo();
    // move() and x() both speak of the frame, so recorded positions round-trip.
    resize(GetParamInt(7), GetParamInt(8));
    move(GetParamInt(9), GetParamInt(10));
    ScalePercent = GetParamInt(3);
    FlipMode = GetParamInt(12);
    MenuMode = GetParamInt(17);
    Tag = 100;
}
