#include "app/ParamAccess.h"
#include "app/uMain.h"
#include "video/Placement.h"

#include <cfenv>
#include <climits>
#include <cmath>

int ScaledLength(int length, int scalePercent) {
    const long double factor = static_cast<long double>(scalePercent) / 100.0L;
    const long double exact = factor * static_cast<long double>(length);
    // Halves to even: the default rounding mode of nearbyint.
    std::fesetround(FE_TONEAREST);
    const long double rounded = std::nearbyintl(exact);
    if (rounded > INT_MAX) return INT_MAX;
    if (rounded < INT_MIN) return INT_MIN;
    return static_cast<int>(rounded);
}

void TfMain::PlaceVideo(int w, int h, int s) {
    // Scale 0: the picture takes the window's size (what rows 7 and 8 record).
    const int pictureWidth = s == 0 ? width() : ScaledLength(w, s);
    const int pictureHeight = s == 0 ? height() : ScaledLength(h, s);
    // A negative size (a negative scale or source height) shows no picture.
    VideoWindow->setGeometry(GetParamInt(5), GetParamInt(6), std::max(pictureWidth, 0), std::max(pictureHeight, 0));
}

void TfMain::acStartExecute() {}

void TfMain::StopVideo() {}
