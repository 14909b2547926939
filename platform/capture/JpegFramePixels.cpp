/*
 * Keeps a compressed JPEG sample mapped and decodes it on demand, at a scale just large enough for
 * what is asked. Preparing and converting both go through one cached decoding, which a mutex
 * guards and only a request for more pixels replaces. The conversion itself is left to the decoded
 * frame.
 */
#include "platform/capture/JpegFramePixels.h"

#include "platform/capture/GstFramePixels.h"
#include "platform/capture/JpegDecode.h"

#include <libyuv.h>

#include <algorithm>

std::shared_ptr<const JpegFramePixels> JpegFramePixels::FromSample(GstRef<GstSample> sample) {
    GstBuffer *buffer = sample ? gst_sample_get_buffer(sample.get()) : nullptr;
    GstMapInfo map;
    if (buffer == nullptr || !gst_buffer_map(buffer, &map, GST_MAP_READ)) return nullptr;
    const std::optional<JpegHeader> header = ReadJpegHeader(map.data, map.size);
    if (!header) {
        gst_buffer_unmap(buffer, &map);
        return nullptr;
    }
    // From here the new object owns the mapping, and its destructor undoes it; the early returns
    // above must leave nothing mapped.
    return std::make_shared<JpegFramePixels>(std::move(sample), map, *header);
}

JpegFramePixels::JpegFramePixels(GstRef<GstSample> sample, GstMapInfo map, const JpegHeader &header)
    : sample_(std::move(sample)), map_(map), header_(header) {}

// Runs before sample_ is destroyed, so the buffer is still alive when it is unmapped.
JpegFramePixels::~JpegFramePixels() { gst_buffer_unmap(gst_sample_get_buffer(sample_.get()), &map_); }

bool JpegFramePixels::Prepare(QSize shown) const {
    return DecodedFor(shown, QRect(QPoint(0, 0), header_.size)) != nullptr;
}

std::shared_ptr<const FramePixels> JpegFramePixels::DecodedFor(QSize size, const QRect &source) const {
    // The whole picture must be at least this large (up to its full size) for
    // `source` to cover `size`.
    const auto neededSide = [](int shown, int full, int part) {
        // Rounds up and caps at the full side: a 960-wide part of a 1920-wide picture shown at 640
        // needs 1280. The division needs a non-empty `source`, which ConvertInto checks first.
        return int(std::min<qint64>(full, (qint64(shown) * full + part - 1) / part));
    };
    const QSize needed(neededSide(size.width(), header_.size.width(), source.width()),
                       neededSide(size.height(), header_.size.height(), source.height()));
    // Held through the decode, so a second caller waits and can reuse the result.
    std::lock_guard lock(mutex_);
    if (!decoded_ || decoded_->Size().width() < needed.width() || decoded_->Size().height() < needed.height()) {
        GstRef<GstSample> sample = DecodeJpeg(map_.data, map_.size, header_, needed);
        std::shared_ptr<const FramePixels> larger = sample ? GstFramePixels::FromSample(std::move(sample)) : nullptr;
        if (!larger) return nullptr;
        decoded_ = std::move(larger);
    }
    // The caller's own reference keeps this decoding alive outside the lock, even if a larger one
    // replaces it.
    return decoded_;
}

void JpegFramePixels::ConvertInto(uchar *bits, qsizetype bytesPerLine, QSize size, const QRect &source) const {
    if (size.isEmpty() || source.isEmpty()) return;
    const std::shared_ptr<const FramePixels> decoded = DecodedFor(size, source);
    if (!decoded) {
        // Only a frame nobody saw can get here (the live view skips frames
        // that do not decode): a defined black rather than stale memory.
        libyuv::ARGBRect(bits, static_cast<int>(bytesPerLine), 0, 0, size.width(), size.height(), 0xff000000u);
        return;
    }
    // `source` is in full-size coordinates, but the decoding may be smaller.
    decoded->ConvertInto(bits, bytesPerLine, size, CoveringPart(source, header_.size, decoded->Size()));
}
