#pragma once
// Watches the system's video input devices: a started GstDeviceMonitor, whose
// providers report devices that come and go (a camera unplugged, a PipeWire
// node that disappeared). Sources such as pipewiresrc post no error of their
// own when their device goes away; this is how a running stream learns of it.

#include "platform/capture/GstHandle.h"

#include <QString>

#include <functional>

// What identifies one device across two readings of the list: its name and
// the first of its path-like properties (a v4l2 node, a PipeWire serial).
QString DeviceIdentity(GstDevice *device);

class GstDeviceWatch {
public:
    // `onChange` runs on a provider's thread with the identity of a device
    // that came (`removed` false) or went; it must post a queued call.
    using ChangeHandler = std::function<void(const QString &identity, bool removed)>;
    explicit GstDeviceWatch(ChangeHandler onChange);
    // Stops the monitor: no call of `onChange` follows.
    ~GstDeviceWatch();
    GstDeviceWatch(const GstDeviceWatch &) = delete;
    GstDeviceWatch &operator=(const GstDeviceWatch &) = delete;

private:
    static GstBusSyncReply OnBusMessage(GstBus *bus, GstMessage *message, gpointer data);

    const ChangeHandler onChange_;
    GstRef<GstDeviceMonitor> monitor_;
    GstRef<GstBus> bus_;
    bool started_ = false;
};
