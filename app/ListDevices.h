#pragma once
// "-list_devices": the video input devices and their formats, as the values
// that a script puts into rows 1 and 2 ("-parameters=1=...&2=...").

#include "platform/capture/Capture.h"

#include <QString>
#include <vector>

// Each device's name on a line of its own, followed by each of its format
// description texts on a line, indented by one tab; every line ends in "\n".
QString DeviceListText(const std::vector<CaptureDevice> &devices);

// Writes the main window's device list, as last read, to standard output.
// Throws LensoraError when video capture is not available or the output
// cannot be written.
void PrintDeviceList();
