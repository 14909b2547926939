#pragma once
// A device's stable id (see CaptureDevice::stableId): what tells it from
// others of its name and stays when it comes back.

#include "platform/capture/gst/GstHandle.h"

#include <QString>

QString StableDeviceId(GstDevice *device);
