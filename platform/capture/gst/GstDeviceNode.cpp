/*
 * Looks for a device's node path under three property keys in turn; the device version fetches the
 * properties and leaves a null result to the other.
 */
#include "platform/capture/gst/GstDeviceNode.h"

#include "platform/capture/gst/GstHandle.h"

QString V4l2NodeOfDevice(GstDevice *device) {
    const GstStructurePtr properties(gst_device_get_properties(device));
    // The returned QString is a copy, so it outlives the structure freed here.
    return V4l2NodeOfProperties(properties.get());
}

QString V4l2NodeOfProperties(const GstStructure *properties) {
    if (properties == nullptr) return QString();
    const gchar *api = gst_structure_get_string(properties, "device.api");
    const gchar *path = gst_structure_get_string(properties, "device.path");
    // A device.path without the "v4l2" api is passed over.
    if (api != nullptr && g_str_equal(api, "v4l2") && path != nullptr) return QString::fromUtf8(path);
    if (const gchar *pipewirePath = gst_structure_get_string(properties, "api.v4l2.path"))
        return QString::fromUtf8(pipewirePath);
    // PipeWire's v4l2 nodes: "v4l2:/dev/video0".
    const gchar *objectPath = gst_structure_get_string(properties, "object.path");
    // Skips the five characters of "v4l2:", leaving "/dev/video0".
    if (objectPath != nullptr && g_str_has_prefix(objectPath, "v4l2:/dev/")) return QString::fromUtf8(objectPath + 5);
    return QString();
}
