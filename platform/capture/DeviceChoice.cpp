// Row 1's names for devices: plain, or qualified by a stable id where the
// name alone is ambiguous.

#include "platform/capture/Capture.h"

namespace {
QString QualifiedName(const CaptureDevice &device) {
    return device.name + QString::fromUtf16(kDeviceIdSeparator) + device.stableId;
}
}  // namespace

QString DeviceChoiceText(const std::vector<CaptureDevice> &devices, std::size_t index) {
    const CaptureDevice &device = devices.at(index);
    if (device.stableId.isEmpty()) return device.name;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (i != index && devices[i].name == device.name) return QualifiedName(device);
    }
    return device.name;
}

bool DeviceMatchesChoice(const CaptureDevice &device, const QString &choice) {
    if (device.name == choice) return true;
    return !device.stableId.isEmpty() && QualifiedName(device) == choice;
}
