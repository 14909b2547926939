/*
 * Holds one frame behind a shared block and turns its pixels into RGB32 on demand. ToImage
 * converts at full size once and keeps the result for all copies, while ConvertInto writes a
 * scaled part straight into the caller's memory and caches nothing. A null block stands for no
 * frame.
 */
#include "platform/VideoFrame.h"

#include <QPainter>
#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// A picture that is a frame: drawn by Qt's painter.
class PicturePixels final : public FramePixels {
public:
    explicit PicturePixels(const QImage &picture) : picture_(picture) {}
    QSize Size() const override { return picture_.size(); }
    void ConvertInto(uchar *bits, qsizetype bytesPerLine, QSize size, const QRect &source) const override {
        // Wraps the caller's rows without allocating, so the painter writes directly into them.
        QImage target(bits, size.width(), size.height(), bytesPerLine, QImage::Format_RGB32);
        QPainter painter(&target);
        // Replaces what the buffer held; blending would let old contents show through transparent
        // pixels.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(target.rect(), picture_, source);
    }

private:
    QImage picture_;
};

}  // namespace

struct VideoFrame::Shared {
    static inline std::atomic<qint64> lastKey{0};
    // Incremented before use, so the first key is 1 and 0 stays free for no frame.
    const qint64 key = ++lastKey;
    std::shared_ptr<const FramePixels> pixels;
    std::once_flag converted;
    QImage image;   // the RGB32 picture, once asked for
};

VideoFrame::VideoFrame(const QImage &picture)
    : VideoFrame(picture.isNull() ? nullptr : std::make_shared<PicturePixels>(picture)) {
    if (shared_ && picture.format() == QImage::Format_RGB32) {
        // Already what ToImage gives: shared, not converted.
        std::call_once(shared_->converted, [&] { shared_->image = picture; });
    }
}

VideoFrame::VideoFrame(std::shared_ptr<const FramePixels> pixels) {
    if (!pixels) return;
    shared_ = std::make_shared<Shared>();
    shared_->pixels = std::move(pixels);
}

qint64 VideoFrame::cacheKey() const { return shared_ ? shared_->key : 0; }

QSize VideoFrame::size() const { return shared_ ? shared_->pixels->Size() : QSize(); }

QImage VideoFrame::ToImage() const {
    if (!shared_) return {};
    // Concurrent callers wait here until the first has finished. A null image also uses up the
    // flag, so later calls return null without trying again.
    std::call_once(shared_->converted, [this] {
        QImage image(size(), QImage::Format_RGB32);
        if (image.isNull()) return;   // out of memory: no picture
        shared_->pixels->ConvertInto(image.bits(), image.bytesPerLine(), image.size(), image.rect());
        shared_->image = image;
    });
    return shared_->image;
}

void VideoFrame::ConvertInto(uchar *bits, qsizetype bytesPerLine, QSize size, const QRect &source) const {
    if (!shared_ || size.isEmpty()) return;
    const QRect whole(QPoint(0, 0), shared_->pixels->Size());
    // The clipped part still fills all of `size`: in a 640 wide frame, x 600 with width 100
    // becomes width 40, stretched.
    const QRect part = source.isNull() ? whole : source & whole;
    if (!part.isEmpty()) shared_->pixels->ConvertInto(bits, bytesPerLine, size, part);
}

// Rounds starts down and ends up, in 64 bits so the products do not overflow. From width 640 to
// 1000, x 1 with width 1 gives 1 to 4, so 3 pixels. `from` must not be empty, and `part` must not
// start below 0, as division truncates towards zero.
QRect CoveringPart(const QRect &part, QSize from, QSize to) {
    const qint64 fw = from.width(), fh = from.height(), tw = to.width(), th = to.height();
    const qint64 x0 = part.x() * tw / fw, y0 = part.y() * th / fh;
    const qint64 x1 = std::min(tw, ((part.x() + qint64(part.width())) * tw + fw - 1) / fw);
    const qint64 y1 = std::min(th, ((part.y() + qint64(part.height())) * th + fh - 1) / fh);
    return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}
