/*
 * Describes a video format as text and picks the default from a list. The pick is the largest
 * picture among formats of at least 15 frames a second, or the fastest format when none reaches
 * that; an empty list gives -1.
 */
#include "platform/capture/Capture.h"

#include <algorithm>
#include <cstdint>

QString FormatDescription(const VideoFormat &format) {
    return QStringLiteral("Major Type: Video - Sub Type: %1 Format: %2 %1 %3X%4, %5 bits")
        .arg(format.subType,
             format.interlaced ? QStringLiteral("VideoInfo2") : QStringLiteral("VideoInfo"))
        .arg(format.width)
        .arg(format.height)
        .arg(format.bitCount);
}

int DefaultFormatIndex(const std::vector<VideoFormat> &formats) {
    // Slower than this, a live view looks broken.
    constexpr int kFluentFps = 15;
    const auto reachesFluentRate = [](const VideoFormat &f) {
        // Multiplied out in 64 bits, so no fraction is rounded: 30000/1001 passes as 30000 >=
        // 15015.
        return std::int64_t{f.frameRateNumerator} >= std::int64_t{kFluentFps} * f.frameRateDenominator;
    };
    const auto area = [](const VideoFormat &f) { return std::int64_t{f.width} * f.height; };
    const auto faster = [](const VideoFormat &a, const VideoFormat &b) {
        return std::int64_t{a.frameRateNumerator} * b.frameRateDenominator >
               std::int64_t{b.frameRateNumerator} * a.frameRateDenominator;
    };
    const bool anyFluent = std::any_of(formats.begin(), formats.end(), reachesFluentRate);
    int best = -1;
    for (int i = 0; i < static_cast<int>(formats.size()); ++i) {
        const VideoFormat &format = formats[static_cast<size_t>(i)];
        if (best < 0) {
            if (!anyFluent || reachesFluentRate(format)) best = i;
            continue;
        }
        const VideoFormat &chosen = formats[static_cast<size_t>(best)];
        // With 1920x1080 at 5, 1280x720 at 30 and 640x480 at 60, the second wins. Both comparisons
        // are strict, so the earlier of two equals stays.
        if (anyFluent ? reachesFluentRate(format) && area(format) > area(chosen) : faster(format, chosen))
            best = i;
    }
    return best;
}
