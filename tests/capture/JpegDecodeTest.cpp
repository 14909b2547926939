// MJPEG frames decoded at the size they are shown: the DCT scale chosen, the
// pictures it gives against the whole decode scaled down, frames without
// Huffman tables, and data that must not decode.

#include "platform/capture/gst/GstFramePixels.h"
#include "platform/capture/JpegDecode.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

using Bytes = std::vector<uchar>;

// Large coloured areas with sharp edges between them, a gradient band and a
// fine checkerboard: what DCT scaling has to average correctly.
QImage TestPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, width / 2, height / 2, QColor(220, 30, 40));
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, QColor(30, 200, 60));
    painter.fillRect(0, height / 2, width / 2, height - height / 2, QColor(40, 50, 210));
    QLinearGradient ramp(0, 0, width, 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    painter.fillRect(width / 2, height / 2, width - width / 2, height / 4, ramp);
    for (int y = height / 2 + height / 4; y < height; y += 2)
        for (int x = width / 2; x < width; x += 2) painter.fillRect(x, y, 1, 1, Qt::yellow);
    return picture;
}

// Quality 90 with the standard Huffman tables, as webcams encode; 4:2:2
// unless said otherwise.
Bytes Encode(const QImage &picture, int subsampling = TJSAMP_422) {
    tjhandle encoder = tjInitCompress();
    unsigned char *data = nullptr;
    unsigned long size = 0;
    const int result = tjCompress2(encoder, picture.constBits(), picture.width(),
                                   static_cast<int>(picture.bytesPerLine()), picture.height(), TJPF_BGRX, &data,
                                   &size, subsampling, 90, 0);
    Bytes bytes;
    if (result == 0) bytes.assign(data, data + size);
    tjFree(data);
    tjDestroy(encoder);
    return bytes;
}

// The decoded frame as the window gets it (RGB32), null when it does not decode.
QImage Decode(const Bytes &bytes, QSize atLeast = QSize()) {
    gst_init(nullptr, nullptr);
    PlanarPicture picture = DecodeJpeg(bytes.data(), bytes.size(), atLeast);
    return picture ? VideoFrame(GstFramePixels::FromPicture(std::move(picture))).ToImage() : QImage();
}

// The segments before the scan, without the Huffman tables (FF C4).
Bytes WithoutHuffmanTables(const Bytes &jpeg) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    std::size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xff && jpeg[i + 1] != 0xda) {
        const std::size_t length = 2 + (std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
        if (jpeg[i + 1] != 0xc4) out.insert(out.end(), jpeg.begin() + long(i), jpeg.begin() + long(i + length));
        i += length;
    }
    out.insert(out.end(), jpeg.begin() + long(i), jpeg.end());
    return out;
}

// How far `scaled` is from `full` averaged over the blocks each of its pixels
// covers: the mean and the largest difference of a colour channel.
struct Difference {
    double mean = 0;
    int largest = 0;
};

Difference CompareWithBlockMeans(const QImage &scaled, const QImage &full) {
    const int n = full.width() / scaled.width();
    long long total = 0;
    Difference difference;
    for (int y = 0; y < scaled.height(); ++y) {
        for (int x = 0; x < scaled.width(); ++x) {
            int sum[3] = {0, 0, 0};
            for (int by = 0; by < n; ++by) {
                for (int bx = 0; bx < n; ++bx) {
                    const QRgb p = full.pixel(std::min(x * n + bx, full.width() - 1),
                                              std::min(y * n + by, full.height() - 1));
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                }
            }
            const QRgb s = scaled.pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                const int channel = c == 0 ? qRed(s) : c == 1 ? qGreen(s) : qBlue(s);
                const int d = std::abs(channel - sum[c] / (n * n));
                total += d;
                difference.largest = std::max(difference.largest, d);
            }
        }
    }
    difference.mean = double(total) / (3.0 * scaled.width() * scaled.height());
    return difference;
}

struct ScaleCase {
    const char *name;
    QSize atLeast;
    QSize decoded;
};

void PrintTo(const ScaleCase &c, std::ostream *os) { *os << c.name; }

// One frame in each chroma subsampling cameras send, its whole decode, and
// how far a scaled decode may be from that decode's block means: the coarser
// the colour samples, the more a sample that straddles a colour edge mixes
// the colours of both sides (4:2:0 at a quarter: one row of pixels).
struct EncodedFrame {
    const char *subsampling;
    double meanDifference;
    int largestDifference;
    Bytes jpeg;
    QImage whole;
};

class JpegAtShownSize : public testing::TestWithParam<ScaleCase> {
protected:
    static void SetUpTestSuite() {
        const QImage picture = TestPicture(1920, 1080);
        frames = new std::vector<EncodedFrame>{{"4:2:2", 2.0, 48, Encode(picture, TJSAMP_422), {}},
                                               {"4:2:0", 3.0, 100, Encode(picture, TJSAMP_420), {}},
                                               {"4:4:4", 1.0, 8, Encode(picture, TJSAMP_444), {}}};
        for (EncodedFrame &frame : *frames) frame.whole = Decode(frame.jpeg);
    }
    static void TearDownTestSuite() { delete frames; }
    static inline std::vector<EncodedFrame> *frames = nullptr;
};

// The smallest of 1/8, 1/4, 1/2 and 1 that still covers the shown size in
// both directions, and a picture that is the whole decode scaled down.
TEST_P(JpegAtShownSize, DecodesTheSmallestScaleCoveringTheShownSize) {
    for (const EncodedFrame &frame : *frames) {
        SCOPED_TRACE(frame.subsampling);
        ASSERT_FALSE(frame.jpeg.empty());
        ASSERT_EQ(frame.whole.size(), QSize(1920, 1080));
        const QImage decoded = Decode(frame.jpeg, GetParam().atLeast);
        ASSERT_EQ(decoded.size(), GetParam().decoded);
        EXPECT_EQ(decoded.format(), QImage::Format_RGB32);
        if (decoded.size() == frame.whole.size()) {
            EXPECT_EQ(decoded, frame.whole);
            continue;
        }
        // DCT scaling averages the blocks with the frequencies it drops: close
        // to the block means everywhere, exact in flat areas, but for the edges
        // of the colour samples and the checkerboard.
        const Difference difference = CompareWithBlockMeans(decoded, frame.whole);
        EXPECT_LT(difference.mean, frame.meanDifference);
        EXPECT_LE(difference.largest, frame.largestDifference);
        for (const QPointF at : {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75)}) {
            const auto pixel = [&](const QImage &image) {
                return image.pixel(int(at.x() * image.width()), int(at.y() * image.height())) & 0xf0f0f0;
            };
            EXPECT_EQ(pixel(decoded), pixel(frame.whole)) << "the flat area around " << at.x() << "," << at.y();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, JpegAtShownSize,
    testing::Values(ScaleCase{"NothingAskedGivesTheWhole", QSize(), QSize(1920, 1080)},
                    ScaleCase{"TheWholeSize", QSize(1920, 1080), QSize(1920, 1080)},
                    ScaleCase{"LargerThanTheFrame", QSize(4000, 3000), QSize(1920, 1080)},
                    ScaleCase{"OnePixelAboveHalfWide", QSize(961, 540), QSize(1920, 1080)},
                    ScaleCase{"Half", QSize(960, 540), QSize(960, 540)},
                    ScaleCase{"OnePixelAboveQuarterHigh", QSize(480, 271), QSize(960, 540)},
                    ScaleCase{"Quarter", QSize(480, 270), QSize(480, 270)},
                    ScaleCase{"Eighth", QSize(240, 135), QSize(240, 135)},
                    ScaleCase{"SmallerThanAnEighth", QSize(100, 20), QSize(240, 135)}),
    [](const auto &info) { return std::string(info.param.name); });

// Many webcams leave the Huffman tables out of their frames: the standard
// ones apply, and the picture is the same as with them.
TEST(JpegDecode, FramesWithoutHuffmanTablesUseTheStandardOnes) {
    const Bytes frame = Encode(TestPicture(640, 480));
    const Bytes stripped = WithoutHuffmanTables(frame);
    ASSERT_LT(stripped.size(), frame.size());
    const QImage withTables = Decode(frame);
    ASSERT_FALSE(withTables.isNull());
    EXPECT_EQ(Decode(stripped), withTables);
    EXPECT_EQ(Decode(stripped, QSize(160, 120)), Decode(frame, QSize(160, 120)));
    EXPECT_EQ(ReadJpegHeader(stripped.data(), stripped.size()).value_or(JpegHeader{}).size, QSize(640, 480));
}

// Stray bytes before the end marker, common in webcam frames, leave the
// picture whole: it decodes as it is.
TEST(JpegDecode, StrayBytesBeforeTheEndMarkerDoNotCount) {
    const Bytes frame = Encode(TestPicture(320, 240));
    Bytes padded(frame.begin(), frame.end() - 2);
    padded.insert(padded.end(), {0x12, 0x34, 0x56, 0xff, 0xd9});
    EXPECT_EQ(Decode(padded), Decode(frame));
}

struct BadCase {
    const char *name;
    Bytes (*make)(const Bytes &frame);
};

void PrintTo(const BadCase &c, std::ostream *os) { *os << c.name; }

Bytes CutAt(const Bytes &frame, double part) {
    return Bytes(frame.begin(), frame.begin() + long(double(frame.size()) * part));
}

class BadJpeg : public testing::TestWithParam<BadCase> {};

// A frame that does not decode whole gives no picture at all (never one
// partly grey or garbled), at every scale; and the good frames after it
// decode as before (the decoder of the thread is used again).
TEST_P(BadJpeg, GivesNoPictureAndSpoilsNoLaterFrame) {
    const Bytes good = Encode(TestPicture(640, 480));
    const Bytes bad = GetParam().make(good);
    for (const QSize atLeast : {QSize(), QSize(320, 240), QSize(80, 60)}) {
        EXPECT_TRUE(Decode(bad, atLeast).isNull()) << "at least " << atLeast.width() << "x" << atLeast.height();
        EXPECT_FALSE(Decode(good, atLeast).isNull())
            << "after it, at least " << atLeast.width() << "x" << atLeast.height();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadJpeg,
    testing::Values(
        BadCase{"Nothing", [](const Bytes &) { return Bytes(); }},
        BadCase{"StartMarkerOnly", [](const Bytes &f) { return Bytes(f.begin(), f.begin() + 2); }},
        BadCase{"HeadersWithoutScan",
                [](const Bytes &f) {
                    // Up to the start of the scan.
                    std::size_t i = 2;
                    while (i + 4 <= f.size() && !(f[i] == 0xff && f[i + 1] == 0xda))
                        i += 2 + (std::size_t(f[i + 2]) << 8 | f[i + 3]);
                    return Bytes(f.begin(), f.begin() + long(i));
                }},
        // libjpeg-turbo 2.1's header reader stays in such an error until its
        // decoder is made anew.
        BadCase{"UnknownMarkerInTheHeader",
                [](const Bytes &f) {
                    Bytes broken(f.begin(), f.begin() + 2);
                    const uchar segment[] = {0xff, 0x3b, 0x00, 0x04, 0x00, 0x00};
                    broken.insert(broken.end(), std::begin(segment), std::end(segment));
                    broken.insert(broken.end(), f.begin() + 2, f.end());
                    return broken;
                }},
        BadCase{"CutAtTenPercent", [](const Bytes &f) { return CutAt(f, 0.1); }},
        BadCase{"CutAtSixtyPercent", [](const Bytes &f) { return CutAt(f, 0.6); }},
        BadCase{"CutBeforeTheEndMarker", [](const Bytes &f) { return Bytes(f.begin(), f.end() - 40); }},
        BadCase{"NotAJpeg",
                [](const Bytes &f) {
                    Bytes noise(f.size());
                    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = uchar(i * 2654435761u >> 24);
                    return noise;
                }},
        BadCase{"ScanReplacedByMarkers",
                [](const Bytes &f) {
                    Bytes broken = f;
                    // Restart markers where none were announced, through the scan.
                    for (std::size_t i = f.size() / 2; i + 1 < f.size() - 2; i += 97) {
                        broken[i] = 0xff;
                        broken[i + 1] = 0xd3;
                    }
                    return broken;
                }}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
