#pragma once
// Reading a v4l2 node's controls into the neutral description: the walk of
// VIDIOC_QUERY_EXT_CTRL, the menus of VIDIOC_QUERYMENU and the values of
// VIDIOC_G_EXT_CTRLS. Each call returns 0 or the errno of the failure.

#include "platform/capture/CameraControls.h"
#include "platform/capture/v4l2/V4l2Node.h"

#include <QtGlobal>

#include <vector>

struct V4l2Control {
    quint32 id = 0;
    bool writeOnly = false;   // a button, or a control the driver cannot read
    bool wide = false;        // a 64-bit integer (value64)
    CameraControl control;
};

// Every control of a kind this program shows (integers, booleans, menus,
// buttons; not strings, arrays or class headers), in the driver's order,
// with current values. A node without controls gives an empty list.
int ReadV4l2Controls(const V4l2Node &node, std::vector<V4l2Control> &controls);

// The flags (inactive, read-only, ...) of one control, read again.
int ReadV4l2Flags(const V4l2Node &node, V4l2Control &control);

// The current value of one control.
int ReadV4l2Value(const V4l2Node &node, V4l2Control &control);

// Takes a control's flags from the v4l2 flag bits.
void TakeV4l2Flags(CameraControl &control, quint32 flags);
