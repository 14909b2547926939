#pragma once
// The format list of a device, read from the caps it reports (no device is
// opened for it).

#include "platform/capture/Capture.h"

#include <QString>
#include <vector>

typedef struct _GstCaps GstCaps;

struct GstFormatChoice {
    VideoFormat format;
    // Caps that fix this format (sub type, size, highest frame rate) for a
    // caps filter; other fields of the device's caps are kept.
    QString caps;
};

// Normalises `caps` into the formats a user can choose:
// - Formats and sizes given as lists are expanded.
// - Sizes given as ranges (v4l2's stepwise sizes: capture cards, microscope
//   cameras) become the common capture sizes (160x120 ... 4096x2160) that lie
//   in the ranges and on their steps, plus the ranges' own largest size,
//   largest first, each once. A width range may go with a fixed height and
//   the other way round.
// - The frame rate asked for is the highest that the caps give: a fixed rate,
//   the highest of a list, and from a range the fastest of 60, 30, 25, 15, 10
//   and 5 fps that lies in it, else its upper bound.
// - Each (sub type, width, height) is one entry at its highest rate, where it
//   first appears.
// - Only what this pipeline can show is listed: raw video in a format that
//   GStreamer's video library knows, and JPEG. Other compressed video, raw
//   video without a format or in an unknown one are left out.
// - Pixel aspect ratios are ignored: pixels are taken as square.
// Sub types follow the Windows names where one exists (MJPG, RGB24, RGB32,
// Y800), else GStreamer's format name.
std::vector<GstFormatChoice> FormatsFromCaps(const GstCaps *caps);

// The same for caps written as text; empty for text that is no caps.
std::vector<GstFormatChoice> FormatsFromCapsText(const QString &caps);
