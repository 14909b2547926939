// Where a listed camera's controls are reached: the v4l2 node its
// properties name, for the v4l2 provider's devices and PipeWire's.

#include "platform/capture/gst/GstDeviceNode.h"

#include <QString>
#include <gst/gst.h>
#include <gtest/gtest.h>

namespace {

TEST(DeviceNode, IsTakenFromTheV4l2ProvidersOrPipeWiresProperties) {
    gst_init(nullptr, nullptr);   // a structure's types need it, also when this test runs alone
    struct Case {
        const char *properties;   // a GstStructure as text
        const char *node;
    };
    const Case cases[] = {
        {"props, device.api=(string)v4l2, device.path=(string)/dev/video2, udev-probed=(boolean)true", "/dev/video2"},
        // PipeWire's nodes of a v4l2 camera.
        {"pipewire-proplist, api.v4l2.path=(string)/dev/video0, object.path=(string)v4l2:/dev/video0", "/dev/video0"},
        {"pipewire-proplist, object.path=(string)v4l2:/dev/video4, media.class=(string)Video/Source", "/dev/video4"},
        // No node: a PipeWire camera on libcamera, our virtual cameras, another api.
        {"pipewire-proplist, object.path=(string)libcamera:/base/soc/i2c0mux, api.libcamera.location=(string)front", ""},
        {"props, lensora.virtual=(boolean)true", ""},
        {"props, device.api=(string)avf, device.path=(string)/dev/video0", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.properties);
        GstStructure *properties = gst_structure_from_string(c.properties, nullptr);
        ASSERT_NE(properties, nullptr);
        EXPECT_EQ(V4l2NodeOfProperties(properties), QString::fromUtf8(c.node));
        gst_structure_free(properties);
    }
    EXPECT_EQ(V4l2NodeOfProperties(nullptr), QString());
}

}  // namespace
