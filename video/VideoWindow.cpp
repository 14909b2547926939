#include "video/VideoWindow.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QWindow>

#include <cstring>
#include <optional>

#ifdef LENSORA_BENCH_FRAME_COUNTER
#include "base/BenchFrameLine.h"

namespace {
// Each painted frame, and the total at exit.
class PaintedFrameCounter {
public:
    ~PaintedFrameCounter() { std::fprintf(stderr, "lensora-bench: %lld frames painted\n", count_); }

    void Count() { PrintBenchFrameLine(++count_, "painted"); }

private:
    long long count_ = 0;
};

PaintedFrameCounter paintedFrames;  // GUI thread only
}  // namespace
#endif

namespace {

bool IsPlain32Bit(const QImage &image) {
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
}

// How the picture is turned in the display (the frames stay as delivered).
struct Flip {
    bool mirrored = false;
    bool upsideDown = false;
};

// 1 mirrored left to right, 2 upside down, 3 both, anything else neither.
Flip FlipOf(int flipMode) { return {flipMode == 1 || flipMode == 3, flipMode == 2 || flipMode == 3}; }

// Converts `frame`, turned by `flip`, into the part of `target` where the
// widget lies (`area`, in the target's pixels) and shows (`visible`, the
// same); a turned picture goes through `scratch` first. Returns the rectangle
// written, empty when nothing of the widget shows; nullopt, with nothing
// written, when the part that shows is not one rectangle.
std::optional<QRect> ConvertIntoPlace(const VideoFrame &frame, Flip flip, const QImage &target, const QRect &area,
                                      const QRegion &visible, QImage &scratch) {
    if (visible.isEmpty()) return QRect();
    if (visible.rectCount() != 1) return std::nullopt;
    const QRect shown = visible.boundingRect();
    // Where the part that shows lies in the picture before it is turned, and
    // the part of the frame that lands there (the whole pixels it touches
    // when the picture is scaled).
    QRect part = shown.translated(-area.topLeft());
    if (flip.mirrored) part.moveLeft(area.width() - 1 - part.right());
    if (flip.upsideDown) part.moveTop(area.height() - 1 - part.bottom());
    const QRect source = CoveringPart(part, area.size(), frame.size());
    // Written in place: the target's own pixels, not a copy of them (bits()
    // would detach a painter's picture from the window's backing store).
    uchar *bits = const_cast<uchar *>(target.constScanLine(shown.y())) + shown.x() * 4;
    if (!flip.mirrored && !flip.upsideDown) {
        frame.ConvertInto(bits, target.bytesPerLine(), shown.size(), source);
        return shown;
    }
    if (scratch.size() != shown.size()) scratch = QImage(shown.size(), QImage::Format_RGB32);
    frame.ConvertInto(scratch.bits(), scratch.bytesPerLine(), shown.size(), source);
    if (flip.mirrored) scratch.mirror(true, false);
    // Upside down: the rows are copied in reverse order.
    const int last = shown.height() - 1;
    for (int y = 0; y <= last; ++y) {
        std::memcpy(bits + y * target.bytesPerLine(), scratch.constScanLine(flip.upsideDown ? last - y : y),
                    std::size_t(shown.width()) * 4);
    }
    return shown;
}

}  // namespace

VideoWindowWidget::VideoWindowWidget(QWidget *parent) : QWidget(parent), fence_(MakeDisplayFence()) {
    // Every pixel is painted below: Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

VideoWindowWidget::~VideoWindowWidget() = default;

void VideoWindowWidget::SetFrame(const VideoFrame &frame) {
    frame_ = frame;
    if (SeenSize().isEmpty()) return;
    if (!ShowFrameUnpainted()) UpdateFrameRows();
}

// On X11 a new frame goes straight into the window's backing store,
// and only its rows are flushed to the screen: no paint event, no painter,
// and not the round trip to the X server that Qt makes before each paint to
// learn that the last flush was read (our fence asks that question along with
// the flush itself). For a small view of a camera that is a third of the
// window's cost per frame. The backing store keeps the frame, so whatever Qt
// flushes later from it (an exposed part of the window) shows the newest frame.
bool VideoWindowWidget::ShowFrameUnpainted() {
    if (!fence_ || frame_.isNull() || qGuiApp->devicePixelRatio() != 1.0) return false;
    QWidget *top = window();
    QBackingStore *store = top->backingStore();
    QPaintDevice *device = store != nullptr ? store->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image) return false;
    const QImage &target = *static_cast<const QImage *>(device);
    if (!IsPlain32Bit(target)) return false;

    // Qt flushed these pixels since (a paint, an exposed part): the server
    // may still be reading them.
    if (othersFlushed_) fence_->Mark();
    othersFlushed_ = false;
    fence_->WaitForMark();
    const QPoint origin = mapTo(top, QPoint(0, 0));
    const std::optional<QRect> written = ConvertIntoPlace(frame_, FlipOf(flipMode_), target, QRect(origin, size()),
                                                          visibleRegion().translated(origin) & target.rect(), turned_);
    if (!written) return false;
    if (written->isEmpty()) return true;
    store->flush(OnlyABorderBeside() ? QRect(0, written->y(), top->width(), written->height()) : *written);
    fence_->Mark();
#ifdef LENSORA_BENCH_FRAME_COUNTER
    paintedFrames.Count();
#endif
    return true;
}

// X servers that draw into memory (Xvfb, VNC servers, Xorg without
// acceleration) copy a shared-memory picture straight, one memmove per row,
// only when the part sent spans the window's whole width; anything narrower
// takes a general blit through a scratch pixmap (under Xvfb at 480x270 the
// server spends a tenth to a third more per frame). So when little but the
// picture shares its rows (a border), the window sends the rows whole.
bool VideoWindowWidget::OnlyABorderBeside() const {
    constexpr int kMostBesides = 16;   // pixels beside the picture worth sending with it
    const QWidget *box = parentWidget();
    return box != nullptr && box->width() == window()->width() && box->width() - width() <= kMostBesides;
}

// A painted frame: the border beside it is repainted with it for whole rows.
void VideoWindowWidget::UpdateFrameRows() {
    update();
    if (!OnlyABorderBeside()) return;
    QWidget *box = parentWidget();
    box->update(QRect(0, y(), x(), height()));
    box->update(QRect(geometry().right() + 1, y(), box->width() - geometry().right() - 1, height()));
}

QSize VideoWindowWidget::SeenSize() const {
    const QWidget *top = window();
    const QWindow *handle = top->windowHandle();
    const bool seen = isVisible() && !top->isMinimized() && handle != nullptr && handle->isExposed();
    return seen ? size() : QSize();
}

void VideoWindowWidget::OnSeenSizeChanged(std::function<void(QSize)> handler) {
    seenSizeChanged_ = std::move(handler);
    CheckSeenSizeSoon();
}

void VideoWindowWidget::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    CheckSeenSizeSoon();
}

void VideoWindowWidget::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The top level's window and its widget tell of minimizing and exposure.
    QWidget *top = window();
    if (top->windowHandle() != nullptr && watchedWindow_ != top->windowHandle()) {
        if (watchedWindow_) watchedWindow_->removeEventFilter(this);
        top->removeEventFilter(this);
        watchedWindow_ = top->windowHandle();
        watchedWindow_->installEventFilter(this);
        if (top != this) top->installEventFilter(this);
    }
    CheckSeenSizeSoon();
}

void VideoWindowWidget::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    CheckSeenSizeSoon();
}

bool VideoWindowWidget::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Expose:
        othersFlushed_ = true;   // Qt flushes the exposed part of the window
        CheckSeenSizeSoon();
        break;
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
        CheckSeenSizeSoon();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void VideoWindowWidget::CheckSeenSizeSoon() {
    if (checkPending_) return;
    checkPending_ = true;
    QMetaObject::invokeMethod(this, &VideoWindowWidget::CheckSeenSize, Qt::QueuedConnection);
}

void VideoWindowWidget::CheckSeenSize() {
    checkPending_ = false;
    const QSize seen = SeenSize();
    if (seen == reportedSeenSize_) return;
    // Seen again: the frames that came meanwhile were not painted.
    if (reportedSeenSize_.isEmpty()) update();
    reportedSeenSize_ = seen;
    if (seenSizeChanged_) seenSizeChanged_(seen);
}

void VideoWindowWidget::ClearFrame() {
    frame_ = VideoFrame();
    picture_ = QImage();
    pictureFrame_ = 0;
    turned_ = QImage();
    update();
}

void VideoWindowWidget::SetFlipMode(int flipMode) {
    flipMode_ = flipMode;
    update();
}

void VideoWindowWidget::paintEvent(QPaintEvent *) {
    othersFlushed_ = true;   // Qt flushes what is painted
    QPainter painter(this);
    if (frame_.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    if (!PaintIntoTarget(painter)) {
        const Flip turn = FlipOf(flipMode_);
        QTransform flip;
        if (turn.mirrored) flip.translate(width(), 0).scale(-1, 1);
        if (turn.upsideDown) flip.translate(0, height()).scale(1, -1);
        painter.setTransform(flip);
        painter.drawImage(rect(), Picture());
    }
#ifdef LENSORA_BENCH_FRAME_COUNTER
    paintedFrames.Count();
#endif
}

// Converts the frame straight into the pixels the painter paints on, when
// those are a plain 32-bit picture that the widget covers unscaled and the
// part of it to paint is one rectangle (the widget may stick out of its
// parent). False, with nothing written, otherwise.
bool VideoWindowWidget::PaintIntoTarget(QPainter &painter) {
    QPaintEngine *engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster) return false;
    QPaintDevice *device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) return false;
    const QImage &target = *static_cast<const QImage *>(device);
    if (!IsPlain32Bit(target)) return false;
    // A translation only: no device pixel ratio, no transform.
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxTranslate) return false;
    const QRect area = toDevice.mapRect(rect());
    QRegion visible = QRegion(area) & target.rect();
    const QRegion clip = engine->systemClip();
    if (!clip.isEmpty()) visible &= clip;
    return ConvertIntoPlace(frame_, FlipOf(flipMode_), target, area, visible, turned_).has_value();
}

// The frame as an RGB32 picture, kept while the frame and the widget's size
// stay: of the widget's size when that is smaller (a scaled-down view need
// not convert, or decode, the whole frame), else of the frame's own size.
const QImage &VideoWindowWidget::Picture() {
    const QSize full = frame_.size();
    const QSize shown = !size().isEmpty() && size().width() <= full.width() && size().height() <= full.height()
                            ? size()
                            : full;
    if (pictureFrame_ != frame_.cacheKey() || picture_.size() != shown) {
        if (picture_.size() != shown) picture_ = QImage(shown, QImage::Format_RGB32);
        frame_.ConvertInto(picture_.bits(), picture_.bytesPerLine(), shown);
        pictureFrame_ = frame_.cacheKey();
    }
    return picture_;
}
