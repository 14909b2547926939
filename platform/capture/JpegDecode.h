#pragma once
// JPEG frames of MJPEG cameras, decoded by libjpeg-turbo at the size they are
// shown: its DCT scaling decodes straight to 1/2, 1/4 or 1/8 of the size, far
// cheaper than decoding the whole frame and scaling it down. The result is the
// JPEG's own YUV planes (no colour conversion here: the window converts them
// into its pixels, as it does a raw camera frame), full-range BT.601 as JFIF
// says and cameras encode.
//
// Any thread; nothing is shared between calls but a decoder per thread.

#include "platform/capture/PlanarPicture.h"

#include <QSize>

#include <cstddef>
#include <optional>

// What a JPEG's header says about its picture.
struct JpegHeader {
    QSize size;
    int subsampling = 0;   // TurboJPEG's TJSAMP_*
    int colorspace = 0;    // TurboJPEG's TJCS_*
};

// Nothing when the data has no readable JPEG header or claims more than
// 8192x8192 pixels.
std::optional<JpegHeader> ReadJpegHeader(const uchar *data, std::size_t size);

// Decodes at the smallest DCT scale (1/8, 1/4, 1/2 or 1) whose size is at
// least `atLeast` in both directions: the full size for an empty `atLeast` or
// one larger than the picture. The JPEG's planes: I420, I422, I444, I411 or
// Gray8 after its sampling, BGRx for rarer layouts. Null for data that
// does not decode whole (truncated or corrupt data), never a partly decoded
// picture; stray bytes before the end marker, which many webcams send, do not
// count. Frames without Huffman tables (common in MJPEG) decode with the
// standard ones.
PlanarPicture DecodeJpeg(const uchar *data, std::size_t size, QSize atLeast = QSize());
// The same for data whose header has been read already: `header` must be what
// ReadJpegHeader gave for this very data (the planes are laid out after it).
PlanarPicture DecodeJpeg(const uchar *data, std::size_t size, const JpegHeader &header, QSize atLeast);
