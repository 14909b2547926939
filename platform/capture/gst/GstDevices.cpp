#include "platform/capture/gst/GstDevices.h"

#include "base/LensoraError.h"
#include "platform/capture/gst/GstDeviceId.h"

#include <QMetaObject>

#include <mutex>

QString DeviceIdentity(GstDevice *device) {
    GCharPtr name(gst_device_get_display_name(device));
    QString identity = QString::fromUtf8(name.get());
    const GstStructurePtr properties(gst_device_get_properties(device));
    if (!properties) return identity;
    for (const char *key : {"object.serial", "api.v4l2.path", "device.path", "object.path"}) {
        if (const GValue *value = gst_structure_get_value(properties.get(), key)) {
            GCharPtr text(gst_value_serialize(value));
            identity += QStringLiteral("\n%1=%2").arg(QLatin1String(key), QString::fromUtf8(text.get()));
            break;
        }
    }
    return identity;
}

// A started GstDeviceMonitor, whose providers report devices that come and
// go. `onChange` runs on a provider's thread with the identity of a device
// that came (`removed` false) or went; it must post a queued call.
class GstDeviceWatch {
public:
    using ChangeHandler = std::function<void(const QString &identity, bool removed)>;
    explicit GstDeviceWatch(ChangeHandler onChange)
        : onChange_(std::move(onChange)), monitor_(gst_device_monitor_new(), RefMode::Take) {
        if (!monitor_ || gst_device_monitor_add_filter(monitor_.get(), "Video/Source", nullptr) == 0) return;
        bus_ = GstRef<GstBus>(gst_device_monitor_get_bus(monitor_.get()), RefMode::Take);
        // Seen where posted and dropped: nobody pops this bus.
        gst_bus_set_sync_handler(bus_.get(), &GstDeviceWatch::OnBusMessage, this, nullptr);
        gst_device_monitor_start(monitor_.get());
        usable_ = true;
    }
    GstDeviceWatch(const GstDeviceWatch &) = delete;
    GstDeviceWatch &operator=(const GstDeviceWatch &) = delete;

    // Whether the monitor could be made and filtered at all.
    bool Usable() const { return usable_; }
    // The devices as the watch knows them now (probed, where it could not
    // start). The one way to read them: a provider's bus has room for one
    // monitor's handler, and a monitor made later would take it over.
    std::vector<GstRef<GstDevice>> Devices() const {
        return TakeObjectList<GstDevice>(gst_device_monitor_get_devices(monitor_.get()));
    }

private:
    static GstBusSyncReply OnBusMessage(GstBus *, GstMessage *message, gpointer data) {
        auto *self = static_cast<GstDeviceWatch *>(data);
        const GstRef<GstMessage> dropped(message, RefMode::Take);  // a dropping handler owns the message
        const bool removed = GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_REMOVED;
        GstDevice *raw = nullptr;
        if (removed) {
            gst_message_parse_device_removed(message, &raw);
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED) {
            gst_message_parse_device_added(message, &raw);
        }
        GstRef<GstDevice> device(raw, RefMode::Take);
        if (device) self->onChange_(DeviceIdentity(device.get()), removed);
        return GST_BUS_DROP;
    }

    const ChangeHandler onChange_;
    GstRef<GstDeviceMonitor> monitor_;
    GstRef<GstBus> bus_;
    bool usable_ = false;
};

namespace {

// A started device watch is never stopped: GStreamer's pipewire provider
// crashes its own thread when stopped while it handles a device that went
// away, which is just when a watch has done its work. An idle started monitor
// costs nothing, and the process ends it.
void KeepForGood(std::unique_ptr<GstDeviceWatch> watch) {
    static std::mutex mutex;
    static auto *kept = new std::vector<std::unique_ptr<GstDeviceWatch>>;  // reachable to the end
    std::lock_guard lock(mutex);
    kept->push_back(std::move(watch));
}

}  // namespace

GstDevices::GstDevices(std::function<void(const QString &identity)> onGone, std::function<void()> onChanged)
    : onGone_(std::move(onGone)),
      onChanged_(std::move(onChanged)),
      link_(std::make_shared<ChangeLink>([this](const QString &identity, bool removed) {
          QMetaObject::invokeMethod(
              &context_, [this, identity, removed] { Changed(identity, removed); }, Qt::QueuedConnection);
      })) {
    Watch();
}

GstDevices::~GstDevices() {
    link_->Cut();
    if (watch_) KeepForGood(std::move(watch_));
}

void GstDevices::Refresh() {
    if (!watch_ || !watch_->Usable()) throw LensoraError(QStringLiteral("The video devices could not be listed."));
    // Started providers keep their lists right by their news: this is the
    // list as it is.
    std::vector<GstRef<GstDevice>> found = watch_->Devices();
    gone_.clear();  // this reading knows what went

    std::vector<CaptureDevice> devices;
    std::vector<DeviceSource> sources;
    for (GstRef<GstDevice> &device : found) {
        GCharPtr name(gst_device_get_display_name(device.get()));
        GstRef<GstCaps> caps(gst_device_get_caps(device.get()), RefMode::Take);
        const QString identity = DeviceIdentity(device.get());
        DeviceSource source{std::move(device), FormatsFromCaps(caps.get()), identity};
        // A node that offers nothing showable (an H.264-only second node of
        // a webcam, often under the same name) would only fail to start.
        if (source.choices.empty()) continue;
        CaptureDevice listed{QString::fromUtf8(name.get()), {}, StableDeviceId(source.device.get())};
        for (const GstFormatChoice &choice : source.choices) listed.formats.push_back(choice.format);
        devices.push_back(std::move(listed));
        sources.push_back(std::move(source));
    }
    devices_ = std::move(devices);
    sources_ = std::move(sources);
}

void GstDevices::Watch() {
    if (watch_) return;
    watch_ = std::make_unique<GstDeviceWatch>(
        [link = link_](const QString &identity, bool removed) { (*link)(identity, removed); });
    // What the providers had when they started is the first reading, not
    // news: its calls are queued before this one.
    QMetaObject::invokeMethod(&context_, [this] { announcing_ = true; }, Qt::QueuedConnection);
}

void GstDevices::Changed(const QString &identity, bool removed) {
    if (announcing_ && !changeAnnounced_) {
        changeAnnounced_ = true;
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                changeAnnounced_ = false;
                if (onChanged_) onChanged_();
            },
            Qt::QueuedConnection);
    }
    if (!removed) {
        gone_.remove(identity);  // plugged in again
        return;
    }
    gone_.insert(identity);
    if (onGone_) onGone_(identity);
}
