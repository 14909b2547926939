#include "app/ListDevices.h"

#include "app/AppWindows.h"
#include "base/LensoraError.h"
#include "app/uMain.h"
#include "controls/ControlTexts.h"

#include <cstdio>

QString DeviceListText(const std::vector<CaptureDevice> &devices) {
    QString text;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const CaptureDevice &device = devices[i];
        // The text that picks this device in row 1 (qualified for twins).
        text += DeviceChoiceText(devices, i) + u'\n';
        for (const VideoFormat &format : device.formats) text += u'\t' + FormatDescription(format) + u'\n';
    }
    return text;
}

QString DeviceListText(const std::vector<CaptureDevice> &devices,
                       const std::function<std::vector<CameraControl>(int device)> &controlsOf) {
    QString text;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        text += DeviceListText({devices[i]});
        for (const CameraControl &control : controlsOf(static_cast<int>(i)))
            text += QStringLiteral("\t\t") + ControlListLine(control) + u'\n';
    }
    return text;
}

void PrintDeviceList(bool controls) {
    if (!fMain->CaptureGraph) throw LensoraError(QStringLiteral("Video capture is not available."));
    CaptureBackend &capture = *fMain->CaptureGraph;
    // A camera whose controls cannot be read is still listed; its error
    // follows the list.
    QStringList errors;
    const QString listed = controls ? DeviceListText(capture.Devices(), [&](int device) {
        try {
            return capture.OpenControls(device)->Controls();
        } catch (const LensoraError &error) {
            errors << error.text();
            return std::vector<CameraControl>();
        }
    })
                                    : DeviceListText(capture.Devices());
    const QByteArray text = listed.toUtf8();
    // A closed or full output is an error too: the script would read a short list.
    if (std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout) != static_cast<size_t>(text.size()) ||
        std::fflush(stdout) != 0)
        throw LensoraError(QStringLiteral("The device list could not be written to standard output."));
    if (!errors.isEmpty()) throw LensoraError(errors.join(u'\n'));
}
