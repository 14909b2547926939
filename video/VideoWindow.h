#pragma once
// The live picture: a plain widget, child of the main window's VideoBox, that
// paints the newest frame stretched to its own rectangle (aspect ratio not
// kept), black while it has none. The flip is a painter transform, done in
// the display only, so the frames themselves stay as the camera delivers them.
// Being a normal widget, it shows in QWidget::grab() of its parents.

#include <QImage>
#include <QWidget>

class VideoWindowWidget : public QWidget {
public:
    explicit VideoWindowWidget(QWidget *parent = nullptr);

    // Shows `frame` from the next paint on; the widget keeps a shallow copy
    // until the next frame or ClearFrame.
    void SetFrame(const QImage &frame);
    // Back to black, releasing the frame.
    void ClearFrame();
    const QImage &Frame() const { return frame_; }

    // 1 mirrored left to right, 2 upside down, 3 both; any other value shows
    // the picture as delivered.
    void SetFlipMode(int flipMode);
    int FlipMode() const { return flipMode_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage frame_;
    int flipMode_ = 0;
};
