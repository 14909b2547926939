#include "video/VideoWindow.h"

#include <QPainter>

#ifdef LENSORA_BENCH_FRAME_COUNTER
#include <chrono>
#include <cstdio>

namespace {
// Benchmark builds only (bench/live_view_bench.sh): one stderr line per painted
// frame with its wall-clock time, so that the script can count the frames
// painted between its two CPU readings, and the total at exit.
class PaintedFrameCounter {
public:
    ~PaintedFrameCounter() { std::fprintf(stderr, "lensora-bench: %lld frames painted\n", count_); }

    void Count() {
        ++count_;
        const long long nowUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
        std::fprintf(stderr, "lensora-bench: frame %lld painted at %lld.%06lld\n", count_,
                     nowUs / 1000000, nowUs % 1000000);
    }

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

void VideoWindowWidget::SetFrame(const QImage &frame) {
    frame_ = frame;
    update();
}

void VideoWindowWidget::ClearFrame() {
    frame_ = QImage();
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
    QTransform flip;
    if (mirrored) flip.translate(width(), 0).scale(-1, 1);
    if (upsideDown) flip.translate(0, height()).scale(1, -1);
    painter.setTransform(flip);
    painter.drawImage(rect(), frame_);
#ifdef LENSORA_BENCH_FRAME_COUNTER
    paintedFrames.Count();
#endif
}
