#pragma once
// "-list_devices": the video input devices and their formats, as the values
// that a script puts into rows 1 and 2 ("-parameters=1=...&2=...").

#include "platform/capture/Capture.h"

#include <QString>
#include <functional>
#include <vector>

// Each device's name on a line of its own, followed by each of its format
// description texts on a line, indented by one tab; every line ends in "\n".
QString DeviceListText(const std::vector<CaptureDevice> &devices);

// With `controls` ("-list_devices --controls"), each device's controls
// follow its formats, one per line indented by two tabs (ControlListLine);
// a device without controls has none. `controlsOf` gives a device's
// controls by its index in `devices` and may throw LensoraError.
QString DeviceListText(const std::vector<CaptureDevice> &devices,
                       const std::function<std::vector<CameraControl>(int device)> &controlsOf);

// Writes the main window's device list, as last read, to standard output,
// with each device's controls when `controls` holds. Throws LensoraError
// when video capture is not available, a device's controls cannot be read
// (the list is written without them first), or the output cannot be written.
void PrintDeviceList(bool controls = false);
