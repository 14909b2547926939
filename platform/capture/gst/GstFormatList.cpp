#include "platform/capture/gst/GstFormatList.h"

#include "platform/capture/gst/GstHandle.h"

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

// The sizes a field allows: fixed values and ranges with their step.
struct SizeField {
    struct Range {
        int min = 0;
        int max = 0;
        int step = 1;
    };
    std::vector<int> values;
    std::vector<Range> ranges;

    bool Empty() const { return values.empty() && ranges.empty(); }
    bool Contains(int size) const {
        if (std::find(values.begin(), values.end(), size) != values.end()) return true;
        return std::any_of(ranges.begin(), ranges.end(), [size](const Range &r) {
            return size >= r.min && size <= r.max && (size - r.min) % r.step == 0;
        });
    }
    int Largest() const {
        int largest = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
        for (const Range &r : ranges) largest = std::max(largest, r.max);  // on its step
        return largest;
    }
};

SizeField SizeFieldOf(const GstStructure *s, const char *field) {
    SizeField sizes;
    ForEachValue(gst_structure_get_value(s, field), [&](const GValue *v) {
        if (G_VALUE_HOLDS_INT(v)) {
            sizes.values.push_back(g_value_get_int(v));
        } else if (GST_VALUE_HOLDS_INT_RANGE(v)) {
            const int step = std::max(gst_value_get_int_range_step(v), 1);
            sizes.ranges.push_back(
                {gst_value_get_int_range_min(v), gst_value_get_int_range_max(v), step});
        }
    });
    return sizes;
}

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size &) const = default;
    std::int64_t Area() const { return std::int64_t{width} * height; }
};

// The sizes people capture at; a device that gives its sizes as ranges offers
// those of them that its ranges allow.
constexpr Size kCommonSizes[] = {
    {160, 120},   {176, 144},   {320, 240},   {352, 288},   {640, 480},
    {720, 480},   {720, 576},   {800, 600},   {1024, 768},  {1280, 720},
    {1280, 1024}, {1920, 1080}, {2560, 1440}, {3840, 2160}, {4096, 2160},
};

// Fixed sizes in the caps' order; with a range on either side, the common
// sizes it allows and its own largest size, largest first.
std::vector<Size> SizesOf(const GstStructure *s) {
    const SizeField widths = SizeFieldOf(s, "width");
    const SizeField heights = SizeFieldOf(s, "height");
    std::vector<Size> sizes;
    if (widths.Empty() || heights.Empty()) return sizes;
    if (widths.ranges.empty() && heights.ranges.empty()) {
        for (int width : widths.values)
            for (int height : heights.values) sizes.push_back({width, height});
        return sizes;
    }
    const Size largest{widths.Largest(), heights.Largest()};
    if (largest.width <= 0 || largest.height <= 0) return sizes;
    sizes.push_back(largest);
    for (const Size &common : kCommonSizes) {
        if (widths.Contains(common.width) && heights.Contains(common.height) && !(common == largest))
            sizes.push_back(common);
    }
    std::stable_sort(sizes.begin(), sizes.end(),
                     [](const Size &a, const Size &b) { return a.Area() > b.Area(); });
    return sizes;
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

// The rate asked for from a range: the fastest usual rate inside it, else its
// upper bound (some drivers report [ 0/1, 2147483647/1 ], which no camera
// delivers).
Rate RateFromRange(const GValue *range) {
    const Rate lowest = FractionOf(gst_value_get_fraction_range_min(range));
    const Rate highest = FractionOf(gst_value_get_fraction_range_max(range));
    for (int fps : {60, 30, 25, 15, 10, 5}) {
        const Rate usual{fps, 1};
        if (!(lowest > usual) && !(usual > highest)) return usual;
    }
    return highest;
}

// The frame rate to ask for: the highest of a fraction, a list of them or of
// what each range gives; 0/1 when the caps give none.
Rate RateOf(const GstStructure *s) {
    Rate chosen;
    ForEachValue(gst_structure_get_value(s, "framerate"), [&](const GValue *v) {
        Rate rate;
        if (GST_VALUE_HOLDS_FRACTION(v)) {
            rate = FractionOf(v);
        } else if (GST_VALUE_HOLDS_FRACTION_RANGE(v)) {
            rate = RateFromRange(v);
        }
        if (rate > chosen) chosen = rate;
    });
    return chosen;
}

bool IsInterlaced(const GstStructure *s) {
    const char *mode = gst_structure_get_string(s, "interlace-mode");
    return mode != nullptr && g_strcmp0(mode, "progressive") != 0;
}

// A raw format that GStreamer's video library can convert for the screen.
bool IsShowableRawFormat(const char *name) {
    const GstVideoFormat format = gst_video_format_from_string(name);
    return format != GST_VIDEO_FORMAT_UNKNOWN && format != GST_VIDEO_FORMAT_ENCODED;
}

// The showable raw formats of the structure as GStreamer names; one empty name
// for JPEG.
std::vector<QByteArray> PixelFormatsOf(const GstStructure *s) {
    std::vector<QByteArray> formats;
    if (gst_structure_has_name(s, "image/jpeg")) {
        formats.emplace_back();
    } else if (gst_structure_has_name(s, "video/x-raw")) {
        ForEachValue(gst_structure_get_value(s, "format"), [&](const GValue *v) {
            if (G_VALUE_HOLDS_STRING(v) && IsShowableRawFormat(g_value_get_string(v)))
                formats.emplace_back(g_value_get_string(v));
        });
    }
    return formats;
}

QString FixedCapsText(const GstStructure *s, const QByteArray &pixelFormat, int width, int height,
                      Rate rate) {
    GstStructurePtr fixed(gst_structure_copy(s));
    if (!pixelFormat.isEmpty())
        gst_structure_set(fixed.get(), "format", G_TYPE_STRING, pixelFormat.constData(), nullptr);
    gst_structure_set(fixed.get(), "width", G_TYPE_INT, width, "height", G_TYPE_INT, height, nullptr);
    if (gst_structure_has_field(s, "framerate"))
        gst_structure_set(fixed.get(), "framerate", GST_TYPE_FRACTION, rate.numerator,
                          rate.denominator, nullptr);
    GstRef<GstCaps> caps(gst_caps_new_full(fixed.release(), nullptr), RefMode::Take);  // takes the structure
    GCharPtr text(gst_caps_to_string(caps.get()));
    return QString::fromUtf8(text.get());
}

}  // namespace

std::vector<GstFormatChoice> FormatsFromCaps(const GstCaps *caps) {
    std::vector<GstFormatChoice> choices;
    if (caps == nullptr) return choices;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure *s = gst_caps_get_structure(caps, i);
        const std::vector<Size> sizes = SizesOf(s);
        const Rate rate = RateOf(s);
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
            for (const Size &size : sizes) {
                format.width = size.width;
                format.height = size.height;
                auto same = std::find_if(choices.begin(), choices.end(), [&](const auto &c) {
                    return c.format.subType == format.subType && c.format.width == size.width &&
                           c.format.height == size.height;
                });
                if (same == choices.end()) {
                    choices.push_back(
                        {format, FixedCapsText(s, pixelFormat, size.width, size.height, rate)});
                } else if (rate > Rate{same->format.frameRateNumerator,
                                       same->format.frameRateDenominator}) {
                    // The first place stays; the faster caps replace the slower.
                    same->format = format;
                    same->caps = FixedCapsText(s, pixelFormat, size.width, size.height, rate);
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
