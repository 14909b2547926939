#include "video/VideoWindow.h"

#include <QPainter>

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
}
