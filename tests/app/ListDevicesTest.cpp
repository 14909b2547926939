/*
 * Checks both directions between capture devices and text: the printed list, and the stored choice
 * that has to find a device again. The devices are built by hand, so no hardware takes part. One
 * rule links the two tests: a name that occurs once stands alone, while a shared name gets " @ "
 * and the stable id, provided the device has one. What the list prints for a twin is therefore
 * also what the matcher accepts for it.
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
    // The copy keeps sub type and bit count. The expected text prints VideoInfo2 for this
    // interlaced format and VideoInfo for the other.
    VideoFormat interlaced = yuy2;
    interlaced.width = 720;
    interlaced.height = 576;
    interlaced.interlaced = true;
    // Another device stands between the two Camera A entries, so a shared name must be found
    // across the whole list and not just between neighbours. "No Formats" has an id too, but its
    // name is unique, so it is listed without it.
    const std::vector<CaptureDevice> devices{
        {QStringLiteral("Camera A"), {yuy2, interlaced}, QStringLiteral("pci-0000:00:14.0-usb-0:1:1.0-video-index0")},
        {QStringLiteral("No Formats"), {}, QStringLiteral("/dev/video4")},
        {QStringLiteral("Camera A"), {yuy2}, QStringLiteral("pci-0000:00:14.0-usb-0:2:1.0-video-index0")},
        {QStringLiteral("Camera B"), {yuy2}, QString()},
        {QStringLiteral("Camera B"), {yuy2}, QString()},   // no stable id: plainly, twice
    };
    // Twins are listed each in the form that picks it in row 1.
    EXPECT_EQ(DeviceListText(devices).toStdString(),
              "Camera A @ pci-0000:00:14.0-usb-0:1:1.0-video-index0\n"
              "\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits\n"
              "\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo2 YUY2 720X576, 16 bits\n"
              "No Formats\n"
              "Camera A @ pci-0000:00:14.0-usb-0:2:1.0-video-index0\n"
              "\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits\n"
              "Camera B\n"
              "\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits\n"
              "Camera B\n"
              "\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits\n");
    EXPECT_EQ(DeviceListText({}), QString());
}

}  // namespace

// Row 1 picks devices plainly as stored profiles always did, or one of
// several same-name devices by its qualified form.
TEST(ListDevices, RowOneMatchesPlainNamesAndQualifiedForms) {
    const CaptureDevice first{QStringLiteral("Cam"), {}, QStringLiteral("testcam:0")};
    const CaptureDevice second{QStringLiteral("Cam"), {}, QStringLiteral("testcam:2")};
    const CaptureDevice bare{QStringLiteral("Cam"), {}, QString()};
    struct Row {
        const char *choice;
        bool first, second, bare;
    };
    // "Cam @ " matches nothing, not even the device with the empty id: an empty id never makes a
    // qualified form.
    const Row rows[] = {
        {"Cam", true, true, true},
        {"cam", false, false, false},                 // letter case counts
        {"Cam @ testcam:0", true, false, false},
        {"Cam @ testcam:2", false, true, false},
        {"Cam @ testcam:9", false, false, false},     // that one is not there
        {"Cam @ ", false, false, false},
        {"Cam @ TESTCAM:0", false, false, false},
        {"", false, false, false},
    };
    for (const Row &row : rows) {
        const QString choice = QString::fromUtf8(row.choice);
        EXPECT_EQ(DeviceMatchesChoice(first, choice), row.first) << row.choice;
        EXPECT_EQ(DeviceMatchesChoice(second, choice), row.second) << row.choice;
        EXPECT_EQ(DeviceMatchesChoice(bare, choice), row.bare) << row.choice;
    }
    // Written qualified only where the name alone is ambiguous.
    EXPECT_EQ(DeviceChoiceText({first, second}, 1), QStringLiteral("Cam @ testcam:2"));
    EXPECT_EQ(DeviceChoiceText({first}, 0), QStringLiteral("Cam"));
    // The name is shared here, but the second device has no id to add, so the plain name is the
    // result.
    EXPECT_EQ(DeviceChoiceText({first, bare}, 1), QStringLiteral("Cam"));
}
