/*
 * Builds the sentences shown for camera failures, purely from the arguments and without shared
 * state.
 */
#include "platform/capture/CaptureTexts.h"

#include "platform/capture/Capture.h"

QString CannotOpenText(const QString &device, const QString &reason) {
    // One arg call fills both places, so a "%2" inside a device name stays untouched.
    return QStringLiteral("The video device \"%1\" could not be opened: %2").arg(device, reason);
}

QString DidNotStartText(const QString &device) {
    return QStringLiteral("The camera \"%1\" did not start.").arg(device);
}

QString StreamFailedText(const QString &device, const QString &reason) {
    return QStringLiteral("The video stream of \"%1\" failed: %2").arg(device, reason);
}

QString DeviceGoneText(const QString &deviceName) {
    return QStringLiteral("The video device \"%1\" is no longer connected.").arg(deviceName);
}
