#pragma once
// The common camera formats converted by libyuv's SIMD rows, five to ten times
// faster than GStreamer's general converter (a 1280x720 YUY2 frame in about
// 0.15 ms against 1.7 ms here). Same-size conversions only: scaling stays with
// GStreamer's converter.

#include <gst/video/video.h>

#include <QRect>
#include <QtGlobal>

// Writes the part `part` (inside the frame) of `frame` at its own size as
// QImage::Format_RGB32 pixels (0xffRRGGBB) into the rows at `bits`,
// `bytesPerLine` apart, with the frame's colour matrix and range. Returns
// false and writes nothing when the frame's format, matrix, range or field
// layout is not one handled here, or the part does not start on a chroma
// sample.
bool ConvertWithLibyuv(const GstVideoFrame &frame, const QRect &part, uchar *bits, qsizetype bytesPerLine);
