#pragma once
// The system's video input devices on GStreamer: a started GstDeviceMonitor,
// from the creation on, watches devices that come and go (a camera
// unplugged, a PipeWire node that disappeared) and gives the list as it is
// (opening nothing). Sources such as pipewiresrc post no error of their own
// when their device goes away; the watch is how a running stream learns of
// it.
//
// Threads: every member is called on the GUI thread; the watch's news reaches
// it there by a queued call.

#include "platform/capture/Capture.h"
#include "platform/capture/CutLink.h"
#include "platform/capture/gst/GstFormatList.h"
#include "platform/capture/gst/GstHandle.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// What identifies one device across two readings of the list: its name and
// the first of its path-like properties (a v4l2 node, a PipeWire serial).
QString DeviceIdentity(GstDevice *device);

class GstDeviceWatch;

// A listed device as GStreamer knows it.
struct DeviceSource {
    GstRef<GstDevice> device;
    std::vector<GstFormatChoice> choices;  // parallel to the device's formats
    QString identity;
};

class GstDevices {
public:
    // `onGone` runs on the GUI thread with the identity of a watched device
    // that went away; `onChanged` after it, and after a device came, once
    // for the news already queued (a batch).
    GstDevices(std::function<void(const QString &identity)> onGone, std::function<void()> onChanged);
    // The watch lives on (see the .cpp); its news no longer comes here.
    ~GstDevices();
    GstDevices(const GstDevices &) = delete;
    GstDevices &operator=(const GstDevices &) = delete;

    // Reads the list again (see CaptureBackend::RefreshDevices). Throws
    // LensoraError when the system cannot list its devices.
    void Refresh();
    const std::vector<CaptureDevice> &Devices() const { return devices_; }
    // Of a listed device, parallel to Devices().
    const DeviceSource &Source(int index) const { return sources_[static_cast<size_t>(index)]; }
    // A device that went away since the list was read.
    bool IsGone(const QString &identity) const { return gone_.contains(identity); }

private:
    // A device that goes away is reported, and counts as gone until the
    // list is read again or it comes back.
    void Watch();
    void Changed(const QString &identity, bool removed);

    const std::function<void(const QString &)> onGone_;
    const std::function<void()> onChanged_;
    bool announcing_ = false;        // the providers' first devices are known
    bool changeAnnounced_ = false;   // a call of onChanged_ is queued
    QObject context_;   // GUI-thread receiver of the watch's queued calls
    // Cut when this goes, while its device watch lives on.
    using ChangeLink = CutLink<const QString &, bool>;
    std::shared_ptr<ChangeLink> link_;
    std::unique_ptr<GstDeviceWatch> watch_;
    QSet<QString> gone_;   // identities gone since the last reading
    std::vector<CaptureDevice> devices_;
    std::vector<DeviceSource> sources_;  // parallel to devices_
};
