#pragma once
// Where a GStreamer device's controls are reached: its v4l2 device node.

#include <QString>

typedef struct _GstDevice GstDevice;
typedef struct _GstStructure GstStructure;

// The v4l2 node of `device` ("/dev/video0") as its properties name it: the
// v4l2 provider's device.path, or api.v4l2.path (else an object.path of
// "v4l2:/dev/...") of a camera listed through PipeWire; empty for any other
// device (our virtual cameras, a PipeWire camera on libcamera).
QString V4l2NodeOfDevice(GstDevice *device);

// The same from a device's properties (null: none).
QString V4l2NodeOfProperties(const GstStructure *properties);
