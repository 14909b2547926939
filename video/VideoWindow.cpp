#include "video/VideoWindow.h"

#include <QPaintEngine>
#include <QPainter>
#include <QWindow>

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

VideoWindowWidget::VideoWindowWidget(QWidget *parent) : QWidget(parent) {
    // Every pixel is painted below: Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoWindowWidget::SetFrame(const VideoFrame &frame) {
    frame_ = frame;
    if (!SeenSize().isEmpty()) UpdateFrameRows();
}

// X servers that draw into memory (Xvfb, VNC servers, Xorg without
// acceleration) copy a shared-memory picture straight, one memmove per row,
// only when the part sent spans the window's whole width; anything narrower
// takes a general blit through a scratch pixmap (under Xvfb at 480x270 the
// server spends a tenth to a third more per frame). So when little but the
// picture shares its rows (a border), that is repainted with it, and the
// window sends the rows whole.
void VideoWindowWidget::UpdateFrameRows() {
    update();
    constexpr int kMostBesides = 16;   // pixels beside the picture worth repainting with it
    QWidget *box = parentWidget();
    if (box == nullptr || box->width() != window()->width() || box->width() - width() > kMostBesides) return;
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
    update();
}

void VideoWindowWidget::SetFlipMode(int flipMode) {
    flipMode_ = flipMode;
    update();
}

void VideoWindowWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (frame_.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const bool mirrored = flipMode_ == 1 || flipMode_ == 3;
    const bool upsideDown = flipMode_ == 2 || flipMode_ == 3;
    if (mirrored || upsideDown || !PaintIntoTarget(painter)) {
        QTransform flip;
        if (mirrored) flip.translate(width(), 0).scale(-1, 1);
        if (upsideDown) flip.translate(0, height()).scale(1, -1);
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
    if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    // A translation only: no device pixel ratio, no transform.
    const QTransform toDevice = painter.deviceTransform();
    if (toDevice.type() > QTransform::TxTranslate) return false;
    const QRect area = toDevice.mapRect(rect());
    QRegion visible = QRegion(area) & target.rect();
    const QRegion clip = engine->systemClip();
    if (!clip.isEmpty()) visible &= clip;
    if (visible.isEmpty()) return true;   // nothing of it shows
    if (visible.rectCount() != 1) return false;
    const QRect shown = visible.boundingRect();

    // The part of the frame that lands there (the whole pixels it touches
    // when the picture is scaled).
    const QRect source = CoveringPart(shown.translated(-area.topLeft()), area.size(), frame_.size());

    // Written in place: the painter's own picture, not a copy of it (bits()
    // would detach it from the window's backing store).
    uchar *bits = const_cast<uchar *>(target.constScanLine(shown.y())) + shown.x() * 4;
    frame_.ConvertInto(bits, target.bytesPerLine(), shown.size(), source);
    return true;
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
