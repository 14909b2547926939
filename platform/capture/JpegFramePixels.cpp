#include "platform/capture/JpegFramePixels.h"

#include "platform/capture/JpegDecode.h"

#include <libyuv.h>

std::shared_ptr<const JpegFramePixels> JpegFramePixels::FromSample(GstRef<GstSample> sample, QImage decoded) {
    GstBuffer *buffer = sample ? gst_sample_get_buffer(sample.get()) : nullptr;
    GstMapInfo map;
    if (buffer == nullptr || !gst_buffer_map(buffer, &map, GST_MAP_READ)) return nullptr;
    const QSize fullSize = JpegSize(map.data, map.size);
    if (fullSize.isEmpty()) {
        gst_buffer_unmap(buffer, &map);
        return nullptr;
    }
    return std::make_shared<JpegFramePixels>(std::move(sample), map, fullSize, std::move(decoded));
}

JpegFramePixels::JpegFramePixels(GstRef<GstSample> sample, GstMapInfo map, QSize fullSize, QImage decoded)
    : sample_(std::move(sample)), map_(map), fullSize_(fullSize), decoded_(std::move(decoded)) {}

JpegFramePixels::~JpegFramePixels() { gst_buffer_unmap(gst_sample_get_buffer(sample_.get()), &map_); }

QImage JpegFramePixels::PictureFor(QSize size, const QRect &source) const {
    // The whole picture must be at least this large for `source` to cover `size`.
    const QSize needed((static_cast<qint64>(size.width()) * fullSize_.width() + source.width() - 1) / source.width(),
                       (static_cast<qint64>(size.height()) * fullSize_.height() + source.height() - 1) /
                           source.height());
    std::lock_guard lock(mutex_);
    const bool enough = !decoded_.isNull() && (decoded_.width() >= std::min(needed.width(), fullSize_.width())) &&
                        (decoded_.height() >= std::min(needed.height(), fullSize_.height()));
    if (!enough) {
        QImage larger = DecodeJpeg(map_.data, map_.size, needed);
        if (larger.isNull()) return {};
        decoded_ = larger;
    }
    return decoded_;
}

void JpegFramePixels::ConvertInto(uchar *bits, qsizetype bytesPerLine, QSize size, const QRect &source) const {
    if (size.isEmpty() || source.isEmpty()) return;
    const QImage picture = PictureFor(size, source);
    if (picture.isNull()) return;   // a frame that does not decode shows nothing new
    // `source` in the decoded picture's pixels (the whole pixels it touches).
    const qint64 pw = picture.width(), ph = picture.height();
    const qint64 fw = fullSize_.width(), fh = fullSize_.height();
    const int x0 = int(source.x() * pw / fw), y0 = int(source.y() * ph / fh);
    const int x1 = int(std::min(pw, ((source.x() + source.width()) * pw + fw - 1) / fw));
    const int y1 = int(std::min(ph, ((source.y() + source.height()) * ph + fh - 1) / fh));
    const uchar *from = picture.constScanLine(y0) + x0 * 4;
    libyuv::ARGBScale(from, static_cast<int>(picture.bytesPerLine()), x1 - x0, y1 - y0, bits,
                      static_cast<int>(bytesPerLine), size.width(), size.height(), libyuv::kFilterNone);
}
