/*
 * Finds the device node path of a video source from its GStreamer properties, trying a v4l2 device
 * path first and then two PipeWire properties, and gives an empty string when none fits.
 */
#include "platform/capture/GstDeviceNode.h"

#include <gst/gst.h>

QString V4l2NodeOfDevice(GstDevice *device) {
    GstStructure *properties = gst_device_get_properties(device);
    if (properties == nullptr) return QString();
    QString node;
    const gchar *api = gst_structure_get_string(properties, "device.api");
    const gchar *path = gst_structure_get_string(properties, "device.path");
    if (api != nullptr && g_str_equal(api, "v4l2") && path != nullptr) {
        node = QString::fromUtf8(path);
    } else if (const gchar *pipewirePath = gst_structure_get_string(properties, "api.v4l2.path")) {
        node = QString::fromUtf8(pipewirePath);
    } else if (const gchar *objectPath = gst_structure_get_string(properties, "object.path")) {
        // PipeWire's v4l2 nodes: "v4l2:/dev/video0".
        if (g_str_has_prefix(objectPath, "v4l2:/dev/")) node = QString::fromUtf8(objectPath + 5);
    }
    // `path` and the other strings point into this structure, so it is freed after `node` has
    // copied them.
    gst_structure_free(properties);
    return node;
}
