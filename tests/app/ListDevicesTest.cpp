/*
 * Builds a device list by hand and checks its printed form: each name on its own line, followed by
 * its formats.
 */
#include "app/ListDevices.h"

#include <gtest/gtest.h>

namespace {

TEST(ListDevices, NamesWithTheirFormatTextsTabIndented) {
    VideoFormat yuy2;
    yuy2.subType = QStringLiteral("YUY2");
    yuy2.width = 640;
    yuy2.height = 480;
    yuy2.bitCount = 16;
    // The copy differs in size and in the interlaced flag, and its text says VideoInfo2 instead of
    // VideoInfo.
    VideoFormat interlaced = yuy2;
    interlaced.width = 720;
    interlaced.height = 576;
    interlaced.interlaced = true;
    const std::vector<CaptureDevice> devices{
        {QStringLiteral("Camera A"), {yuy2, interlaced}},
        {QStringLiteral("No Formats"), {}},
        {QStringLiteral("Camera A"), {yuy2}},   // twins are listed twice
    };
    EXPECT_EQ(DeviceListText(devices).toStdString(),
              "Camera A\n"
              "\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits\n"
              "\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo2 YUY2 720X576, 16 bits\n"
              "No Formats\n"
              "Camera A\n"
              "\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits\n");
    // No devices give an empty text, without a stray line break.
    EXPECT_EQ(DeviceListText({}), QString());
}

}  // namespace
