#pragma once
// The controls of a v4l2 camera, through its device node opened a second
// time (as controls panels do: the stream keeps its own file handle, and the
// driver answers control calls on any handle while another streams).

#include "platform/capture/CameraControls.h"

// Opens the controls of the camera `cameraName` at `nodePath` ("/dev/video0"),
// reads them and watches them for changes. Throws LensoraError when the node
// cannot be opened (gone, no permission) or read. An empty `nodePath` (a
// camera reached otherwise, such as a PipeWire camera without a node) gives
// NoCameraControls.
std::unique_ptr<CameraControls> OpenV4l2Controls(const QString &cameraName, const QString &nodePath);

// The stable name of a control from the driver's caption, as v4l2 tools
// write it: letters and digits in lower case, every other run of characters
// one underscore ("White Balance, Automatic" -> "white_balance_automatic").
QString V4l2ControlName(const QString &caption);
