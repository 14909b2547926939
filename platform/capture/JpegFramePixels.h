#pragma once
// A compressed MJPEG frame as FramePixels. The streaming thread decodes it at
// the size the window shows it (DCT scaling), or not at all while nothing is
// shown; whatever needs more (a larger view, a snapshot of the whole frame)
// decodes it again at that size, on demand, once. The compressed data stays
// mapped for the frame's life.

#include "platform/VideoFrame.h"
#include "platform/capture/GstHandle.h"
#include "platform/capture/JpegDecode.h"

#include <memory>
#include <mutex>

class JpegFramePixels final : public FramePixels {
public:
    // Null when the sample's buffer cannot be mapped or holds no JPEG header.
    static std::shared_ptr<const JpegFramePixels> FromSample(GstRef<GstSample> sample);

    JpegFramePixels(GstRef<GstSample> sample, GstMapInfo map, const JpegHeader &header);
    ~JpegFramePixels() override;
    JpegFramePixels(const JpegFramePixels &) = delete;
    JpegFramePixels &operator=(const JpegFramePixels &) = delete;

    // Decodes the frame for showing it whole at `shown`; false when it does
    // not decode.
    bool Prepare(QSize shown) const;

    QSize Size() const override { return header_.size; }
    // A frame that does not decode gives black.
    void ConvertInto(uchar *bits, qsizetype bytesPerLine, QSize size, const QRect &source) const override;

private:
    // The frame decoded so that `source` covers at least `size` of its
    // pixels; null when the frame does not decode.
    std::shared_ptr<const FramePixels> DecodedFor(QSize size, const QRect &source) const;

    GstRef<GstSample> sample_;
    GstMapInfo map_;
    JpegHeader header_;
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const FramePixels> decoded_;  // guarded by mutex_: the largest decoding so far
};
