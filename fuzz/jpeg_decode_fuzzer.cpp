// Camera frames into the decode at the shown size: random and cut-short JPEG
// data, any size asked for. Whatever decodes has a size the header and the
// DCT scales allow; nothing else may come of it but no picture. Random bytes
// mostly end in libjpeg-turbo's header reader, so inputs may also describe a
// frame that is encoded here (any size, sampling and quality), then damaged
// where the input says: those reach our scaling choice, plane layouts and the
// conversion into the window's pixels, and a frame left whole must decode.

#include "FuzzSupport.h"

#include "platform/capture/JpegDecode.h"
#include "platform/capture/LibyuvFrameConvert.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Show(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

// The decoded size must be the header's size at 1/8, 1/4, 1/2 or 1 (rounded
// up), the smallest of those covering `atLeast`, else the whole.
// Returns whether a picture came.
bool CheckDecode(const uchar *data, std::size_t size, QSize atLeast) {
    const QSize full = ReadJpegHeader(data, size).value_or(JpegHeader{}).size;
    const PlanarPicture picture = DecodeJpeg(data, size, atLeast);
    if (!picture) return false;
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
    // Into the window's pixels, at the size asked for (or its own), as the
    // view shows it; layouts libyuv does not take are left to another path.
    const QSize shown = atLeast.isEmpty() ? decoded : atLeast;
    std::vector<uchar> pixels(std::size_t(shown.width()) * std::size_t(shown.height()) * 4);
    ConvertWithLibyuv(picture.view, QRect(QPoint(), decoded), shown, pixels.data(), shown.width() * 4);
    return true;
}

struct TurboFree {
    void operator()(unsigned char *p) const { tjFree(p); }
};
struct CompressorDeleter {
    void operator()(void *handle) const { tjDestroy(handle); }
};

// A frame described by `spec`: width, height, sampling (TurboJPEG's TJSAMP_*,
// grey included) and quality from its first four bytes, the picture's pixels
// repeating the rest. Empty when the encoder refuses.
std::vector<uchar> EncodedFrame(const uchar *spec, std::size_t size) {
    static std::unique_ptr<void, CompressorDeleter> compressor(tjInitCompress());
    if (size < 4 || !compressor) return {};
    const int width = 1 + spec[0] % 96;
    const int height = 1 + spec[1] % 96;
    const int sampling = spec[2] % TJ_NUMSAMP;
    const int quality = 1 + spec[3] % 100;
    std::vector<uchar> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = size > 4 ? spec[4 + i % (size - 4)] : uchar(i);
    unsigned char *jpeg = nullptr;
    unsigned long jpegSize = 0;
    if (tjCompress2(compressor.get(), rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &jpegSize, sampling, quality,
                    0) != 0) {
        tjFree(jpeg);
        return {};
    }
    const std::unique_ptr<unsigned char, TurboFree> owned(jpeg);
    return std::vector<uchar>(jpeg, jpeg + jpegSize);
}

}  // namespace

// The first two bytes give the size asked for (in steps of 8 pixels, 0: the
// whole picture) and where a second, cut-short copy ends; the rest is the
// frame. A rest that starts with "M" describes a frame to encode instead: five
// bytes (see EncodedFrame, then how many damages follow), the damages as pairs
// of an offset (in 1/256 of the frame) and the byte put there, then the
// pixels.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2) return 0;
    const QSize atLeast(data[0] & 0x0f ? (data[0] & 0x0f) * 8 : 0, data[0] >> 4 ? (data[0] >> 4) * 8 : 0);
    const uchar *frame = data + 2;
    std::size_t frameSize = size - 2;
    std::vector<uchar> made;
    if (frameSize >= 6 && frame[0] == 'M') {
        const std::size_t damages = std::min<std::size_t>(frame[5] % 8, (frameSize - 6) / 2);
        const uchar *pixels = frame + 6 + 2 * damages;
        const uchar spec[4] = {frame[1], frame[2], frame[3], frame[4]};
        std::vector<uchar> specAndPixels(spec, spec + 4);
        specAndPixels.insert(specAndPixels.end(), pixels, data + size);
        made = EncodedFrame(specAndPixels.data(), specAndPixels.size());
        if (made.empty()) return 0;
        FUZZ_CHECK(CheckDecode(made.data(), made.size(), atLeast), "a whole frame encoded here did not decode");
        for (std::size_t i = 0; i < damages; ++i)
            made[made.size() * frame[6 + 2 * i] / 256] = frame[7 + 2 * i];
        frame = made.data();
        frameSize = made.size();
    }
    CheckDecode(frame, frameSize, atLeast);
    CheckDecode(frame, frameSize * data[1] / 256, atLeast);
    return 0;
}
