#pragma once
// JPEG frames of MJPEG cameras, decoded by libjpeg-turbo at the size they are
// shown: its DCT scaling decodes straight to 1/2, 1/4 or 1/8 of the size, far
// cheaper than decoding the whole frame and scaling it down. Colours are
// JFIF's: full-range BT.601, as the cameras encode them.
//
// Any thread; nothing is shared between calls but a decoder per thread.

#include <QImage>
#include <QSize>

#include <cstddef>

// The picture's full size from its header; empty when the data has no
// readable JPEG header or claims more than 8192x8192 pixels.
QSize JpegSize(const uchar *data, std::size_t size);

// Decodes at the smallest DCT scale (1/8, 1/4, 1/2 or 1) whose size is at
// least `atLeast` in both directions: the full size for an empty `atLeast` or
// one larger than the picture. A new QImage::Format_RGB32 picture; null for
// data that does not decode whole (truncated or corrupt data), never a partly
// decoded picture. Stray bytes before the end marker, which many webcams
// send, do not count. Frames without Huffman tables
// (common in MJPEG) decode with the standard ones.
QImage DecodeJpeg(const uchar *data, std::size_t size, QSize atLeast = QSize());
