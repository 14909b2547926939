#include "platform/capture/JpegFramePixels.h"

#include "platform/capture/GstFramePixels.h"
#include "platform/capture/JpegDecode.h"

#include <libyuv.h>

#include <algorithm>

std::shared_ptr<const JpegFramePixels> JpegFramePixels::FromSample(GstRef<GstSample> sample) {
    GstBuffer *buffer = sample ? gst_sample_get_buffer(sample.get()) : nullptr;
    GstMapInfo map;
    if (buffer == nullptr || !gst_buffer_map(buffer, &map, GST_MAP_READ)) return nullptr;
    const QSize fullSize = JpegSize(map.data, map.size);
    if (fullSize.isEmpty()) {
        gst_buffer_unmap(buffer, &map);
        return nullptr;
    }
    return std::make_shared<JpegFramePixels>(std::move(sample), map, fullSize);
}

JpegFramePixels::JpegFramePixels(GstRef<GstSample> sample, GstMapInfo map, QSize fullSize)
    : sample_(std::move(sample)), map_(map), fullSize_(fullSize) {}

JpegFramePixels::~JpegFramePixels() { gst_buffer_unmap(gst_sample_get_buffer(sample_.get()), &map_); }

bool JpegFramePixels::Prepare(QSize shown) const {
    return DecodedFor(shown, QRect(QPoint(0, 0), fullSize_)) != nullptr;
}

std::shared_ptr<const FramePixels> JpegFramePixels::DecodedFor(QSize size, const QRect &source) const {
    // The whole picture must be at least this large (up to its full size) for
    // `source` to cover `size`.
    const auto neededSide = [](int shown, int full, int part) {
        return int(std::min<qint64>(full, (qint64(shown) * full + part - 1) / part));
    };
    const QSize needed(neededSide(size.width(), fullSize_.width(), source.width()),
                       neededSide(size.height(), fullSize_.height(), source.height()));
    std::lock_guard lock(mutex_);
    if (!decoded_ || decoded_->Size().width() < needed.width() || decoded_->Size().height() < needed.height()) {
        GstRef<GstSample> sample = DecodeJpeg(map_.data, map_.size, needed);
        std::shared_ptr<const FramePixels> larger = sample ? GstFramePixels::FromSample(std::move(sample)) : nullptr;
        if (!larger) return nullptr;
        decoded_ = std::move(larger);
    }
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
    decoded->ConvertInto(bits, bytesPerLine, size, CoveringPart(source, fullSize_, decoded->Size()));
}
