#include "platform/capture/GstFormatList.h"

#include "platform/capture/GstHandle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// GStreamer formats whose Windows sub type has another name.
struct SubTypeName {
    const char *gstFormat;
    const char *subType;
};
constexpr SubTypeName kSubTypeNames[] = {
    {"BGR", "RGB24"},  // bytes B, G, R in memory, as Windows' RGB24
    {"BGRx", "RGB32"},
    {"GRAY8", "Y800"},
};

constexpr const char *kJpegSubType = "MJPG";
constexpr int kJpegBitCount = 24;  // what the device decodes to

QString SubTypeOf(const char *gstFormat) {
    for (const SubTypeName &name : kSubTypeNames) {
        if (g_strcmp0(name.gstFormat, gstFormat) == 0) return QString::fromLatin1(name.subType);
    }
    return QString::fromUtf8(gstFormat);
}

// Bits per pixel of a raw format: each plane adds its bytes per pixel step,
// spread over the pixels that its subsampling covers (I420: 8 + 2 + 2).
int BitCountOf(GstVideoFormat format) {
    const GstVideoFormatInfo *info = gst_video_format_get_info(format);
    if (info == nullptr) return 0;
    double bits = 0;
    bool packedOnly = true;
    for (guint plane = 0; plane < GST_VIDEO_FORMAT_INFO_N_PLANES(info); ++plane) {
        // The component of the plane with the least subsampling sets its density.
        double planeBits = 0;
        for (guint c = 0; c < GST_VIDEO_FORMAT_INFO_N_COMPONENTS(info); ++c) {
            if (GST_VIDEO_FORMAT_INFO_PLANE(info, c) != plane) continue;
            const int pixelStride = GST_VIDEO_FORMAT_INFO_PSTRIDE(info, c);
            if (pixelStride <= 0) packedOnly = false;
            const int pixelsPerStep = 1 << (GST_VIDEO_FORMAT_INFO_W_SUB(info, c) +
                                            GST_VIDEO_FORMAT_INFO_H_SUB(info, c));
            planeBits = std::max(planeBits, 8.0 * pixelStride / pixelsPerStep);
        }
        bits += planeBits;
    }
    if (packedOnly && bits > 0) return static_cast<int>(std::lround(bits));
    // Formats without a pixel stride (v210, tiled ones): their component depths.
    int depths = 0;
    for (guint c = 0; c < GST_VIDEO_FORMAT_INFO_N_COMPONENTS(info); ++c)
        depths += GST_VIDEO_FORMAT_INFO_DEPTH(info, c);
    return depths;
}

// Calls `use` with each value of a field that holds one value or a list.
template <typename Use>
void ForEachValue(const GValue *value, Use use) {
    if (value == nullptr) return;
    if (GST_VALUE_HOLDS_LIST(value)) {
        for (guint i = 0; i < gst_value_list_get_size(value); ++i)
            use(gst_value_list_get_value(value, i));
    } else {
        use(value);
    }
}

// The sizes of a field of ints or int lists; empty when any is a range.
std::vector<int> SizesOf(const GstStructure *s, const char *field) {
    std::vector<int> sizes;
    bool fixed = true;
    ForEachValue(gst_structure_get_value(s, field), [&](const GValue *v) {
        if (G_VALUE_HOLDS_INT(v)) {
            sizes.push_back(g_value_get_int(v));
        } else {
            fixed = false;
        }
    });
    return fixed ? sizes : std::vector<int>{};
}

struct Rate {
    int numerator = 0;
    int denominator = 1;
    bool operator>(const Rate &other) const {
        return std::int64_t{numerator} * other.denominator >
               std::int64_t{other.numerator} * denominator;
    }
};

Rate FractionOf(const GValue *v) {
    return {gst_value_get_fraction_numerator(v), gst_value_get_fraction_denominator(v)};
}

// The highest frame rate of a fraction, a fraction range or a list of them;
// 0/1 when the caps give none.
Rate HighestRateOf(const GstStructure *s) {
    Rate highest;
    ForEachValue(gst_structure_get_value(s, "framerate"), [&](const GValue *v) {
        Rate rate;
        if (GST_VALUE_HOLDS_FRACTION(v)) {
            rate = FractionOf(v);
        } else if (GST_VALUE_HOLDS_FRACTION_RANGE(v)) {
            rate = FractionOf(gst_value_get_fraction_range_max(v));
        }
        if (rate > highest) highest = rate;
    });
    return highest;
}

bool IsInterlaced(const GstStructure *s) {
    const char *mode = gst_structure_get_string(s, "interlace-mode");
    return mode != nullptr && g_strcmp0(mode, "progressive") != 0;
}

// Raw formats of the structure as GStreamer names; one empty name for JPEG.
std::vector<QByteArray> PixelFormatsOf(const GstStructure *s) {
    std::vector<QByteArray> formats;
    if (gst_structure_has_name(s, "image/jpeg")) {
        formats.emplace_back();
    } else if (gst_structure_has_name(s, "video/x-raw")) {
        ForEachValue(gst_structure_get_value(s, "format"), [&](const GValue *v) {
            if (G_VALUE_HOLDS_STRING(v)) formats.emplace_back(g_value_get_string(v));
        });
    }
    return formats;
}

QString FixedCapsText(const GstStructure *s, const QByteArray &pixelFormat, int width, int height,
                      Rate rate) {
    GstStructure *fixed = gst_structure_copy(s);
    if (!pixelFormat.isEmpty())
        gst_structure_set(fixed, "format", G_TYPE_STRING, pixelFormat.constData(), nullptr);
    gst_structure_set(fixed, "width", G_TYPE_INT, width, "height", G_TYPE_INT, height, nullptr);
    if (gst_structure_has_field(s, "framerate"))
        gst_structure_set(fixed, "framerate", GST_TYPE_FRACTION, rate.numerator,
                          rate.denominator, nullptr);
    GstRef<GstCaps> caps(gst_caps_new_full(fixed, nullptr), RefMode::Take);  // takes `fixed`
    GCharPtr text(gst_caps_to_string(caps.get()));
    return QString::fromUtf8(text.get());
}

}  // namespace

std::vector<GstFormatChoice> FormatsFromCaps(const GstCaps *caps) {
    std::vector<GstFormatChoice> choices;
    if (caps == nullptr) return choices;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure *s = gst_caps_get_structure(caps, i);
        const std::vector<int> widths = SizesOf(s, "width");
        const std::vector<int> heights = SizesOf(s, "height");
        const Rate rate = HighestRateOf(s);
        for (const QByteArray &pixelFormat : PixelFormatsOf(s)) {
            VideoFormat format;
            if (pixelFormat.isEmpty()) {
                format.subType = QString::fromLatin1(kJpegSubType);
                format.bitCount = kJpegBitCount;
            } else {
                format.subType = SubTypeOf(pixelFormat.constData());
                format.bitCount = BitCountOf(gst_video_format_from_string(pixelFormat.constData()));
            }
            format.interlaced = IsInterlaced(s);
            format.frameRateNumerator = rate.numerator;
            format.frameRateDenominator = rate.denominator;
            for (int width : widths) {
                for (int height : heights) {
                    format.width = width;
                    format.height = height;
                    auto same = std::find_if(choices.begin(), choices.end(), [&](const auto &c) {
                        return c.format.subType == format.subType && c.format.width == width &&
                               c.format.height == height;
                    });
                    if (same == choices.end()) {
                        choices.push_back(
                            {format, FixedCapsText(s, pixelFormat, width, height, rate)});
                    } else if (rate > Rate{same->format.frameRateNumerator,
                                           same->format.frameRateDenominator}) {
                        // The first place stays; the faster caps replace the slower.
                        same->format = format;
                        same->caps = FixedCapsText(s, pixelFormat, width, height, rate);
                    }
                }
            }
        }
    }
    return choices;
}

std::vector<GstFormatChoice> FormatsFromCapsText(const QString &caps) {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    GstRef<GstCaps> parsed(gst_caps_from_string(caps.toUtf8().constData()), RefMode::Take);
    return FormatsFromCaps(parsed.get());
}
