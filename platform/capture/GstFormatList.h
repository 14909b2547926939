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

// Normalises `caps`: formats and sizes given as lists are expanded, frame rates
// given as lists or ranges come down to their highest value, and each (sub
// type, width, height) is one entry at its highest rate, where it first
// appears. Raw video and JPEG are listed; caps that this pipeline cannot show
// (other compressed video, raw video without a format) and sizes given as
// ranges are left out. Sub types follow the Windows names where one exists
// (MJPG, RGB24, RGB32, Y800), else GStreamer's format name.
std::vector<GstFormatChoice> FormatsFromCaps(const GstCaps *caps);

// The same for caps written as text; empty for text that is no caps.
std::vector<GstFormatChoice> FormatsFromCapsText(const QString &caps);
