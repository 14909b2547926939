#pragma once
// The live picture: a plain widget, child of the main window's VideoBox, that
// paints the newest frame stretched to its own rectangle (aspect ratio not
// kept), black while it has none. The flip is done in the display only, so
// the frames themselves stay as the camera delivers them. Being a normal
// widget, it shows in QWidget::grab() of its parents.
//
// Wholly visible, the frame is converted from the camera's format straight
// into the window's pixels (turned on the way when flipped); otherwise it is
// converted once into a picture of its own size that the painter draws,
// flipped by a painter transform. On X11 a wholly visible frame is not even
// painted: it is written into the window's backing store and flushed to the
// screen at once.

#include "platform/VideoFrame.h"
#include "platform/display/DisplayFence.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPainter;

class VideoWindowWidget : public QWidget {
public:
    explicit VideoWindowWidget(QWidget *parent = nullptr);
    ~VideoWindowWidget() override;

    // Shows `frame` from the next paint on; the widget keeps it until the
    // next frame or ClearFrame. While nobody can see the widget, nothing is
    // painted (or converted): showing it again paints the newest frame.
    void SetFrame(const VideoFrame &frame);
    void SetFrame(const QImage &picture) { SetFrame(VideoFrame(picture)); }
    // Back to black, releasing the frame.
    void ClearFrame();
    const VideoFrame &Frame() const { return frame_; }

    // The widget's size while somebody can see it (it is visible and its
    // window is neither minimized nor hidden), else an empty size.
    QSize SeenSize() const;
    // `handler` gets SeenSize() whenever it changes (a resize, the window
    // minimized, hidden, shown or restored), from the first time the widget
    // is seen on: a widget never shown reports nothing.
    void OnSeenSizeChanged(std::function<void(QSize)> handler);

    // 1 mirrored left to right, 2 upside down, 3 both; any other value shows
    // the picture as delivered.
    void SetFlipMode(int flipMode);
    int FlipMode() const { return flipMode_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ShowFrameUnpainted();
    bool PaintIntoTarget(QPainter &painter);
    bool OnlyABorderBeside() const;
    void UpdateFrameRows();
    // Looks again once the events at hand are handled (a window's state and
    // exposure change after the events that announce them).
    void CheckSeenSizeSoon();
    void CheckSeenSize();
    const QImage &Picture();

    VideoFrame frame_;
    int flipMode_ = 0;
    QImage picture_;          // the frame in RGB32, for the painter where it cannot go into place
    QImage turned_;           // the shown part of a flipped frame before it is turned
    qint64 pictureFrame_ = 0;  // the frame picture_ holds (VideoFrame::cacheKey)
    std::function<void(QSize)> seenSizeChanged_;
    QSize reportedSeenSize_;
    bool checkPending_ = false;
    QPointer<QObject> watchedWindow_;   // the top-level QWindow whose exposure is watched
    std::unique_ptr<DisplayFence> fence_;   // null where frames are not shown unpainted
    bool othersFlushed_ = true;   // Qt flushed the window since the last frame shown unpainted
};
