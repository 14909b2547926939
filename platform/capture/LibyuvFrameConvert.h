#pragma once
// The common camera formats converted by libyuv's SIMD rows, five to ten times
// faster than GStreamer's general converter (a 1280x720 YUY2 frame in about
// 0.15 ms against 1.7 ms here), and scaled by libyuv (nearest pixel) when the
// size asked for is not the part's own: two to four times faster than
// GStreamer's converter scaling as it converts.

#include <gst/video/video.h>

#include <QRect>
#include <QSize>
#include <QtGlobal>

// Writes the part `part` (inside the frame) of `frame` scaled to `size`
// (nearest pixel) as QImage::Format_RGB32 pixels (0xffRRGGBB) into the rows at
// `bits`, `bytesPerLine` apart, with the frame's colour matrix and range.
// Returns false and writes nothing when the frame's format, matrix, range or
// field layout is not one handled here, or the part does not start on a
// chroma sample.
bool ConvertWithLibyuv(const GstVideoFrame &frame, const QRect &part, QSize size, uchar *bits,
                       qsizetype bytesPerLine);
