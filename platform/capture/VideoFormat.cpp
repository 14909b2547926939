#include "platform/capture/Capture.h"

QString FormatDescription(const VideoFormat &format) {
    return QStringLiteral("Major Type: Video - Sub Type: %1 Format: %2 %1 %3X%4, %5 bits")
        .arg(format.subType,
             format.interlaced ? QStringLiteral("VideoInfo2") : QStringLiteral("VideoInfo"))
        .arg(format.width)
        .arg(format.height)
        .arg(format.bitCount);
}
