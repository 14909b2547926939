/*
 * Turns the capture graph's devices into one UTF-8 text and writes it to standard output, raising
 * an error instead of returning when the text cannot be delivered whole.
 */
#include "app/ListDevices.h"

#include "app/AppWindows.h"
#include "base/LensoraError.h"
#include "app/uMain.h"

#include <cstdio>

QString DeviceListText(const std::vector<CaptureDevice> &devices) {
    QString text;
    for (const CaptureDevice &device : devices) {
        text += device.name + u'\n';
        for (const VideoFormat &format : device.formats) text += u'\t' + FormatDescription(format) + u'\n';
    }
    return text;
}

void PrintDeviceList() {
    if (!fMain->CaptureGraph) throw LensoraError(QStringLiteral("Video capture is not available."));
    // Encoding comes first, so the size compared with fwrite's result counts bytes; a name with
    // accents has more bytes than characters.
    const QByteArray text = DeviceListText(fMain->CaptureGraph->Devices()).toUtf8();
    // A closed or full output is an error too: the script would read a short list.
    if (std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout) != static_cast<size_t>(text.size()) ||
        std::fflush(stdout) != 0)
        throw LensoraError(QStringLiteral("The device list could not be written to standard output."));
}
