/*
 * Turns a monitor's device messages into calls of one handler. The constructor hooks the bus
 * before it starts the monitor, so messages posted during the start are seen too. The hook runs in
 * the posting thread, builds the identity text and drops the message.
 */
#include "platform/capture/GstDeviceWatch.h"

QString DeviceIdentity(GstDevice *device) {
    GCharPtr name(gst_device_get_display_name(device));
    QString identity = QString::fromUtf8(name.get());
    GstStructure *properties = gst_device_get_properties(device);
    if (properties == nullptr) return identity;
    // The first key present wins: a device "Cam" with serial 52 and a path gives
    // "Cam\nobject.serial=52".
    for (const char *key : {"object.serial", "api.v4l2.path", "device.path", "object.path"}) {
        if (const GValue *value = gst_structure_get_value(properties, key)) {
            GCharPtr text(gst_value_serialize(value));
            identity += QStringLiteral("\n%1=%2").arg(QLatin1String(key), QString::fromUtf8(text.get()));
            break;
        }
    }
    gst_structure_free(properties);
    return identity;
}

GstDeviceWatch::GstDeviceWatch(ChangeHandler onChange)
    : onChange_(std::move(onChange)), monitor_(gst_device_monitor_new(), RefMode::Take) {
    // After this return `bus_` is empty and `started_` false, so the destructor skips both of its
    // steps.
    if (!monitor_ || gst_device_monitor_add_filter(monitor_.get(), "Video/Source", nullptr) == 0) return;
    bus_ = GstRef<GstBus>(gst_device_monitor_get_bus(monitor_.get()), RefMode::Take);
    // Seen where posted and dropped: nobody pops this bus.
    gst_bus_set_sync_handler(bus_.get(), &GstDeviceWatch::OnBusMessage, this, nullptr);
    started_ = gst_device_monitor_start(monitor_.get());
}

GstDeviceWatch::~GstDeviceWatch() {
    if (started_) gst_device_monitor_stop(monitor_.get());
    if (bus_) gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
}

GstBusSyncReply GstDeviceWatch::OnBusMessage(GstBus *, GstMessage *message, gpointer data) {
    auto *self = static_cast<GstDeviceWatch *>(data);
    const GstRef<GstMessage> dropped(message, RefMode::Take);  // a dropping handler owns the message
    const bool removed = GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_REMOVED;
    GstDevice *raw = nullptr;
    if (removed) {
        gst_message_parse_device_removed(message, &raw);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED) {
        gst_message_parse_device_added(message, &raw);
    }
    // Parsing hands over a reference, released here; other message types leave `raw` null and are
    // just dropped.
    GstRef<GstDevice> device(raw, RefMode::Take);
    if (device) self->onChange_(DeviceIdentity(device.get()), removed);
    return GST_BUS_DROP;
}
