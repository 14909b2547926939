#include "platform/capture/gst/JpegFramePixels.h"

#include "platform/capture/gst/GstFramePixels.h"
#include "platform/capture/JpegDecode.h"

#include <libyuv.h>

#include <algorithm>

std::shared_ptr<const JpegFramePixels> JpegFramePixels::FromBuffer(GstRef<GstBuffer> buffer) {
    auto pixels = std::make_shared<JpegFramePixels>(std::move(buffer));
    return pixels->header_.size.isEmpty() ? nullptr : pixels;
}

JpegFramePixels::JpegFramePixels(GstRef<GstBuffer> buffer) : data_(std::move(buffer)) {
    if (!data_.IsMapped()) return;
    if (const std::optional<JpegHeader> header = ReadJpegHeader(data_.Data(), data_.Size())) header_ = *header;
}

bool JpegFramePixels::Prepare(QSize shown) const {
    return DecodedFor(shown, QRect(QPoint(0, 0), header_.size)) != nullptr;
}

std::shared_ptr<const FramePixels> JpegFramePixels::DecodedFor(QSize size, const QRect &source) const {
    // The whole picture must be at least this large (up to its full size) for
    // `source` to cover `size`.
    const auto neededSide = [](int shown, int full, int part) {
        return int(std::min<qint64>(full, (qint64(shown) * full + part - 1) / part));
    };
    const QSize needed(neededSide(size.width(), header_.size.width(), source.width()),
                       neededSide(size.height(), header_.size.height(), source.height()));
    std::lock_guard lock(mutex_);
    if (!decoded_ || decoded_->Size().width() < needed.width() || decoded_->Size().height() < needed.height()) {
        std::shared_ptr<const FramePixels> larger =
            GstFramePixels::FromPicture(DecodeJpeg(data_.Data(), data_.Size(), header_, needed));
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
    decoded->ConvertInto(bits, bytesPerLine, size, CoveringPart(source, header_.size, decoded->Size()));
}
