// Camera frames into the decode at the shown size: random and cut-short JPEG
// data, any size asked for. Whatever decodes has a size the header and the
// DCT scales allow; nothing else may come of it but no picture.

#include "FuzzSupport.h"

#include "platform/capture/JpegDecode.h"

#include <string>

namespace {

std::string Show(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

// The decoded size must be the header's size at 1/8, 1/4, 1/2 or 1 (rounded
// up), the smallest of those covering `atLeast`, else the whole.
void CheckDecode(const uchar *data, std::size_t size, QSize atLeast) {
    const QSize full = ReadJpegHeader(data, size).value_or(JpegHeader{}).size;
    const PlanarPicture picture = DecodeJpeg(data, size, atLeast);
    if (!picture) return;
    const QSize decoded = picture.view.size;
    FUZZ_CHECK(!full.isEmpty(), "a picture from data without a header: " + Show(decoded));
    const uchar *end = picture.memory.get() + picture.bytes;
    for (int i = 0; i < 3; ++i) {
        if (picture.view.planes[i] == nullptr) continue;
        FUZZ_CHECK(picture.view.planes[i] >= picture.memory.get() && picture.view.planes[i] < end,
                   "a plane outside the picture's memory");
    }
    QSize expected = full;
    for (int denominator : {8, 4, 2}) {
        const QSize scaled((full.width() + denominator - 1) / denominator,
                           (full.height() + denominator - 1) / denominator);
        if (!atLeast.isEmpty() && scaled.width() >= atLeast.width() && scaled.height() >= atLeast.height()) {
            expected = scaled;
            break;
        }
    }
    FUZZ_CHECK(decoded == expected, "decoded " + Show(decoded) + " of " + Show(full) +
                                               " for at least " + Show(atLeast) + ", expected " + Show(expected));
}

}  // namespace

// The first two bytes give the size asked for (in steps of 8 pixels, 0: the
// whole picture) and where a second, cut-short copy ends; the rest is the frame.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2) return 0;
    const QSize atLeast(data[0] & 0x0f ? (data[0] & 0x0f) * 8 : 0, data[0] >> 4 ? (data[0] >> 4) * 8 : 0);
    const uchar *frame = data + 2;
    const std::size_t frameSize = size - 2;
    CheckDecode(frame, frameSize, atLeast);
    CheckDecode(frame, frameSize * data[1] / 256, atLeast);
    return 0;
}
