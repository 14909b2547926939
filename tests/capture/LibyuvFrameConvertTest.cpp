// Frames converted by libyuv: every format and colour matrix it takes, whole
// frames and parts (the part of a window that is on screen), at their own size
// and scaled, against the picture the frame was made from; and the cases it
// must leave to GStreamer's converter.

#include "platform/capture/LibyuvFrameConvert.h"
#include "platform/capture/gst/GstFramePixels.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 99;    // odd sizes: the last chroma sample covers one pixel
constexpr int kHeight = 67;

// The picture the frames are made from: gentle slopes in a different direction
// per channel, so a swapped chroma plane, a wrong matrix or range, or a part
// read from the wrong place shows, while chroma subsampling does not.
QRgb Reference(int x, int y) {
    return qRgb(40 + 170 * x / kWidth, 40 + 170 * y / kHeight, 200 - 150 * (x + y) / (kWidth + kHeight));
}

// A mapped frame of its own buffer.
class OwnedFrame {
public:
    explicit OwnedFrame(const GstVideoInfo &info) : buffer_(gst_buffer_new_allocate(nullptr, info.size, nullptr)) {
        GstVideoInfo copy = info;
        mapped_ = gst_video_frame_map(&frame_, &copy, buffer_, GstMapFlags(GST_MAP_READWRITE));
    }
    ~OwnedFrame() {
        if (mapped_) gst_video_frame_unmap(&frame_);
        gst_buffer_unref(buffer_);
    }
    OwnedFrame(const OwnedFrame &) = delete;
    OwnedFrame &operator=(const OwnedFrame &) = delete;
    GstVideoFrame *get() { return &frame_; }

private:
    GstBuffer *buffer_;
    GstVideoFrame frame_{};
    bool mapped_ = false;
};

GstVideoInfo InfoFor(GstVideoFormat format, const char *colorimetry) {
    GstVideoInfo info;
    gst_video_info_set_format(&info, format, kWidth, kHeight);
    if (colorimetry != nullptr) {
        EXPECT_TRUE(gst_video_colorimetry_from_string(&info.colorimetry, colorimetry)) << colorimetry;
    }
    return info;
}

// The reference picture in `format`, made by GStreamer's converter.
void FillFromReference(GstVideoFrame *frame) {
    OwnedFrame bgra(InfoFor(GST_VIDEO_FORMAT_BGRA, nullptr));
    for (int y = 0; y < kHeight; ++y) {
        auto *row = static_cast<guint8 *>(GST_VIDEO_FRAME_PLANE_DATA(bgra.get(), 0)) +
                    y * GST_VIDEO_FRAME_PLANE_STRIDE(bgra.get(), 0);
        for (int x = 0; x < kWidth; ++x) {
            const QRgb rgb = Reference(x, y);
            guint8 *p = row + x * 4;
            p[0] = guint8(qBlue(rgb));
            p[1] = guint8(qGreen(rgb));
            p[2] = guint8(qRed(rgb));
            p[3] = 255;
        }
    }
    GstVideoConverter *converter = gst_video_converter_new(&bgra.get()->info, &frame->info, nullptr);
    ASSERT_NE(converter, nullptr);
    gst_video_converter_frame(converter, bgra.get(), frame);
    gst_video_converter_free(converter);
}

int ChannelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

std::string Describe(GstVideoFormat format, const char *colorimetry, const QRect &part, QSize size) {
    return std::string(gst_video_format_to_string(format)) + " " + (colorimetry ? colorimetry : "-") + " part " +
           std::to_string(part.x()) + "," + std::to_string(part.y()) + " " + std::to_string(part.width()) + "x" +
           std::to_string(part.height()) + " to " + std::to_string(size.width()) + "x" +
           std::to_string(size.height());
}

}  // namespace

TEST(LibyuvFrameConvert, GivesThePictureTheFrameHolds) {
    gst_init(nullptr, nullptr);
    struct Case {
        GstVideoFormat format;
        const char *colorimetry;   // "1:4:0:0": full-range BT.601, as JPEG decoders give
        QRect part;
        QSize size = {};           // the part's own when empty
    };
    const QRect whole(0, 0, kWidth, kHeight);
    const QRect inner(4, 2, 51, 33);
    const QRect corner(38, 20, kWidth - 38, kHeight - 20);
    const Case cases[] = {
        {GST_VIDEO_FORMAT_YUY2, "bt601", whole},     {GST_VIDEO_FORMAT_YUY2, "1:4:0:0", inner},
        {GST_VIDEO_FORMAT_YUY2, "1:3:0:0", corner},  {GST_VIDEO_FORMAT_UYVY, "bt601", inner},
        {GST_VIDEO_FORMAT_UYVY, "1:6:0:0", whole},   {GST_VIDEO_FORMAT_I420, "1:4:0:0", whole},
        {GST_VIDEO_FORMAT_I420, "bt601", corner},    {GST_VIDEO_FORMAT_YV12, "bt601", inner},
        {GST_VIDEO_FORMAT_NV12, "1:3:0:0", whole},   {GST_VIDEO_FORMAT_NV12, "bt601", corner},
        {GST_VIDEO_FORMAT_NV21, "bt601", inner},     {GST_VIDEO_FORMAT_Y42B, "1:4:0:0", inner},
        {GST_VIDEO_FORMAT_Y444, "bt601", corner},    {GST_VIDEO_FORMAT_RGB, nullptr, inner},
        {GST_VIDEO_FORMAT_BGR, nullptr, corner},
        // Scaled views: down, up, and down in one direction only.
        {GST_VIDEO_FORMAT_YUY2, "bt601", whole, QSize(50, 34)},
        {GST_VIDEO_FORMAT_I420, "1:4:0:0", inner, QSize(120, 90)},
        {GST_VIDEO_FORMAT_NV12, "bt601", corner, QSize(30, 80)},
    };
    for (const Case &c : cases) {
        const QSize size = c.size.isEmpty() ? c.part.size() : c.size;
        SCOPED_TRACE(Describe(c.format, c.colorimetry, c.part, size));
        OwnedFrame frame(InfoFor(c.format, c.colorimetry));
        FillFromReference(frame.get());
        QImage actual(size, QImage::Format_RGB32);
        actual.fill(0x12345678);
        ASSERT_TRUE(ConvertWithLibyuv(ViewOf(*frame.get()), c.part, size, actual.bits(), actual.bytesPerLine()));
        // The pixel of the part each pixel shows, the nearest one; a rounding
        // either way shifts it by one, a level or two on these slopes.
        const auto sourceX = [&](int x) { return c.part.x() + (2 * x + 1) * c.part.width() / (2 * size.width()); };
        const auto sourceY = [&](int y) { return c.part.y() + (2 * y + 1) * c.part.height() / (2 * size.height()); };

        int worst = 0;
        long total = 0;
        for (int y = 0; y < actual.height(); ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
            for (int x = 0; x < actual.width(); ++x) {
                ASSERT_EQ(qAlpha(row[x]), 255) << "at " << x << "," << y;
                const int distance = ChannelDistance(row[x], Reference(sourceX(x), sourceY(y)));
                worst = std::max(worst, distance);
                total += distance;
            }
        }
        // GStreamer's own converter, the same way round: worst 9, mean 5.7.
        EXPECT_LE(worst, 6);
        EXPECT_LE(double(total) / (actual.width() * actual.height()), 2.5);
    }
}

TEST(LibyuvFrameConvert, LeavesToGStreamerWhatItCannotDoWell) {
    gst_init(nullptr, nullptr);
    struct Refused {
        const char *why;
        GstVideoFormat format;
        const char *colorimetry;
        QRect part;
        bool interlaced;
        QSize size = {};   // the part's own when empty
    };
    const Refused cases[] = {
        {"part starts inside a 4:2:0 chroma sample (x)", GST_VIDEO_FORMAT_I420, "bt601", QRect(1, 0, 20, 20), false},
        {"part starts inside a 4:2:0 chroma sample (y)", GST_VIDEO_FORMAT_NV12, "bt601", QRect(0, 3, 20, 20), false},
        {"part starts inside a 4:2:2 pixel pair", GST_VIDEO_FORMAT_YUY2, "bt601", QRect(5, 4, 20, 20), false},
        {"limited-range BT.709, imprecise in libyuv", GST_VIDEO_FORMAT_YUY2, "bt709", QRect(0, 0, 20, 20), false},
        {"limited-range BT.2020, imprecise in libyuv", GST_VIDEO_FORMAT_I420, "bt2020", QRect(0, 0, 20, 20), false},
        {"a matrix libyuv has no coefficients for", GST_VIDEO_FORMAT_YUY2, "smpte240m", QRect(0, 0, 20, 20), false},
        {"interlaced fields", GST_VIDEO_FORMAT_I420, "bt601", QRect(0, 0, 20, 20), true},
        {"a format it does not take", GST_VIDEO_FORMAT_GRAY8, nullptr, QRect(0, 0, 20, 20), false},
        {"scaled, limited-range BT.709", GST_VIDEO_FORMAT_NV12, "bt709", QRect(0, 0, 20, 20), false, QSize(10, 10)},
    };
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.why);
        GstVideoInfo info = InfoFor(c.format, c.colorimetry);
        if (c.interlaced) GST_VIDEO_INFO_INTERLACE_MODE(&info) = GST_VIDEO_INTERLACE_MODE_INTERLEAVED;
        OwnedFrame frame(info);
        const QSize size = c.size.isEmpty() ? c.part.size() : c.size;
        QImage target(size, QImage::Format_RGB32);
        target.fill(0x12345678);
        const QImage before = target.copy();
        EXPECT_FALSE(ConvertWithLibyuv(ViewOf(*frame.get()), c.part, size, target.bits(), target.bytesPerLine()));
        EXPECT_EQ(target, before);
    }
}
