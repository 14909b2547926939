#pragma once
// A compressed MJPEG frame as FramePixels. The streaming thread decodes it at
// the size the window shows it (DCT scaling), or not at all while nothing is
// shown; whatever needs more (a larger view, a snapshot of the whole frame)
// decodes it again at that size, on demand, once. The compressed data stays
// mapped for the frame's life.

#include "platform/VideoFrame.h"
#include "platform/capture/JpegDecode.h"
#include "platform/capture/gst/GstHandle.h"

#include <memory>
#include <mutex>

class JpegFramePixels final : public FramePixels {
public:
    // Null when the buffer cannot be mapped or holds no JPEG header.
    static std::shared_ptr<const JpegFramePixels> FromBuffer(GstRef<GstBuffer> buffer);

    // Maps the buffer and reads its header; see FromBuffer.
    explicit JpegFramePixels(GstRef<GstBuffer> buffer);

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

    const MappedBuffer data_;
    JpegHeader header_;   // empty size when there is none
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const FramePixels> decoded_;  // guarded by mutex_: the largest decoding so far
};
