#pragma once
// One frame of a video stream, as the camera delivers it: in the camera's own
// pixel format (YUY2, I420, NV12, ...), converted to 32-bit pixels only where
// it is shown or taken. Showing it converts it straight into the window's
// pixels, so the live view costs one conversion per frame, as a bare video
// sink does, and no copy besides.
//
// Copies share the frame; it never changes. Every member may be called from
// any thread.

#include <QImage>
#include <QRect>
#include <QSize>

#include <memory>

// Pixels in a back end's own format. Implemented by each capture back end.
class FramePixels {
public:
    virtual ~FramePixels() = default;
    virtual QSize Size() const = 0;
    // Writes the part `source` of the frame (inside Size()) scaled to `size`
    // (nearest pixel) as QImage::Format_RGB32 pixels (0xffRRGGBB) into the
    // rows at `bits`, `bytesPerLine` apart.
    virtual void ConvertInto(uchar *bits, qsizetype bytesPerLine, QSize size, const QRect &source) const = 0;
};

class VideoFrame {
public:
    VideoFrame() = default;   // no frame
    // A frame that is a picture already (tests, pictures from elsewhere); any
    // image format.
    explicit VideoFrame(const QImage &picture);
    explicit VideoFrame(std::shared_ptr<const FramePixels> pixels);

    bool isNull() const { return shared_ == nullptr; }
    QSize size() const;
    // The same for every copy of one frame, different for different frames.
    qint64 cacheKey() const;

    // The frame as a QImage::Format_RGB32 picture of its own size, converted
    // once per frame; a null image for no frame.
    QImage ToImage() const;

    // Writes the part `source` of the frame (the whole frame when null; cut
    // to the frame) scaled to `size` (nearest pixel) as Format_RGB32 pixels
    // into the rows at `bits`, `bytesPerLine` apart. No frame writes nothing.
    void ConvertInto(uchar *bits, qsizetype bytesPerLine, QSize size, const QRect &source = QRect()) const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// `part` of a picture of size `from`, in the pixels of the same picture at
// size `to`: the whole pixels it touches, inside the picture.
QRect CoveringPart(const QRect &part, QSize from, QSize to);
