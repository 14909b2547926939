#pragma once
// A picture in memory as one to three planes of pixels, in one of the layouts
// cameras and decoders give: where its bytes are and what they mean, owning
// none of them (PlanarView), or with memory of its own (PlanarPicture). What
// a back end hands to the conversions every back end shares
// (LibyuvFrameConvert), and what the JPEG decoder gives.

#include <QSize>
#include <QtGlobal>

#include <cstddef>
#include <memory>

enum class PixelLayout {
    Unknown,   // none of these: only the back end's own converter knows it
    I420,      // planes Y, U, V; chroma halved both ways (YV12 too, its planes given in this order)
    I422,      // planes Y, U, V; chroma halved across
    I444,      // planes Y, U, V
    I411,      // planes Y, U, V; chroma quartered across
    NV12,      // planes Y and U, V interleaved; chroma halved both ways
    NV21,      // planes Y and V, U interleaved
    YUY2,      // one plane: Y0 U Y1 V
    UYVY,      // one plane: U Y0 V Y1
    RGB24,     // bytes R, G, B
    BGR24,     // bytes B, G, R
    BGRx,      // bytes B, G, R, unused: 0xffRRGGBB words on a little-endian machine
    Gray8,
};

enum class ColorMatrix { Unknown, BT601, BT709, BT2020 };
enum class ColorRange { Unknown, Full, Limited };

struct PlanarView {
    PixelLayout layout = PixelLayout::Unknown;
    QSize size;
    const uchar *planes[3] = {};
    int strides[3] = {};   // bytes from one row of a plane to the next
    ColorMatrix matrix = ColorMatrix::Unknown;
    ColorRange range = ColorRange::Unknown;
    bool interlaced = false;   // two fields woven into one picture
};

struct AlignedFree {
    void operator()(uchar *p) const;
};

// A picture and the memory its view points into. Null: no picture.
struct PlanarPicture {
    std::unique_ptr<uchar[], AlignedFree> memory;
    std::size_t bytes = 0;   // of memory
    PlanarView view;

    explicit operator bool() const { return memory != nullptr; }
    // Fresh, uninitialised memory of `bytes` bytes, aligned for SIMD rows;
    // null when there is none.
    static std::unique_ptr<uchar[], AlignedFree> Allocate(std::size_t bytes);
};
