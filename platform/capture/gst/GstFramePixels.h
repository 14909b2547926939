#pragma once
// Pixels of the GStreamer back end as FramePixels: a mapped appsink sample or
// a decoded JPEG picture, converted straight into the caller's rows, by libyuv
// where it knows the layout, otherwise by GStreamer's own video converter (the
// one videoconvert runs).

#include "platform/VideoFrame.h"
#include "platform/capture/PlanarPicture.h"
#include "platform/capture/gst/GstHandle.h"

#include <memory>

// The planes of a mapped frame as the converters that serve every back end
// read them.
PlanarView ViewOf(const GstVideoFrame &frame);

class GstFramePixels final : public FramePixels {
public:
    // Null when the sample has no video caps or its buffer cannot be mapped.
    static std::shared_ptr<const FramePixels> FromSample(GstRef<GstSample> sample);
    // Null for no picture.
    static std::shared_ptr<const FramePixels> FromPicture(PlanarPicture picture);

    explicit GstFramePixels(std::unique_ptr<MappedVideoSample> mapped);
    explicit GstFramePixels(PlanarPicture picture);
    QSize Size() const override { return view_.size; }
    void ConvertInto(uchar *bits, qsizetype bytesPerLine, QSize size, const QRect &source) const override;

private:
    // The GStreamer frame of the pixels, for its converter.
    GstVideoFrame SourceFrame() const;

    std::unique_ptr<MappedVideoSample> mapped_;   // a camera's frame, or
    PlanarPicture picture_;                       // a picture of our own
    PlanarView view_;
};
