#pragma once
// The common camera formats converted by libyuv's SIMD rows, five to ten times
// faster than GStreamer's general converter (a 1280x720 YUY2 frame in about
// 0.15 ms against 1.7 ms here), and scaled by libyuv (nearest pixel) when the
// size asked for is not the part's own: two to four times faster than
// GStreamer's converter scaling as it converts. Any back end's frames: what
// is not handled here is left to the back end's own converter.

#include "platform/capture/PlanarPicture.h"

#include <QRect>
#include <QSize>
#include <QtGlobal>

// Writes the part `part` (inside the picture) of `picture` scaled to `size`
// (nearest pixel) as QImage::Format_RGB32 pixels (0xffRRGGBB) into the rows at
// `bits`, `bytesPerLine` apart, with the picture's colour matrix and range.
// Returns false and writes nothing when the picture's layout, matrix, range or
// fields are not handled here (interlaced, I411, BGRx, Gray8, Unknown), or the
// part does not start on a chroma sample.
bool ConvertWithLibyuv(const PlanarView &picture, const QRect &part, QSize size, uchar *bits,
                       qsizetype bytesPerLine);
