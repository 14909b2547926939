#pragma once
// A mapped appsink sample as FramePixels: converted straight into the caller's
// rows, by libyuv where it knows the format, otherwise by GStreamer's own video
// converter (the one videoconvert runs).

#include "platform/VideoFrame.h"
#include "platform/capture/GstHandle.h"

#include <memory>

class GstFramePixels final : public FramePixels {
public:
    // Null when the sample has no video caps or its buffer cannot be mapped.
    static std::shared_ptr<const FramePixels> FromSample(GstRef<GstSample> sample);

    explicit GstFramePixels(std::unique_ptr<MappedVideoSample> mapped) : mapped_(std::move(mapped)) {}
    QSize Size() const override;
    void ConvertInto(uchar *bits, qsizetype bytesPerLine, QSize size, const QRect &source) const override;

private:
    std::unique_ptr<MappedVideoSample> mapped_;
};
