// The format list of a device from its caps, and the description texts.

#include "platform/capture/gst/GstFormatList.h"

#include <gtest/gtest.h>

namespace {

// Each row goes through FormatDescription and the whole text is compared. The subtype shows up
// twice, the size is joined by a capital X, and the interlaced flag alone picks VideoInfo2 over
// VideoInfo: the two YUY2 rows, 640X480 progressive and 720X576 interlaced, show both. The rows
// set no frame rate, and the expected text has no place for one.
TEST(FormatDescription, FollowsTheStoredShape) {
    struct Row {
        VideoFormat format;
        const char *expected;
    };
    const Row rows[] = {
        {{"YUY2", 640, 480, 16, false},
         "Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits"},
        {{"YUY2", 720, 576, 16, true},
         "Major Type: Video - Sub Type: YUY2 Format: VideoInfo2 YUY2 720X576, 16 bits"},
        {{"MJPG", 1920, 1080, 24, false},
         "Major Type: Video - Sub Type: MJPG Format: VideoInfo MJPG 1920X1080, 24 bits"},
        {{"Y800", 8, 6, 8, false},
         "Major Type: Video - Sub Type: Y800 Format: VideoInfo Y800 8X6, 8 bits"},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the others.
    for (const Row &row : rows)
        EXPECT_EQ(FormatDescription(row.format), QString::fromLatin1(row.expected));
}

// What one entry of the list should say.
struct Entry {
    // The name the list uses, which is not always the one in the caps: BGR becomes RGB24, BGRx
    // RGB32, GRAY8 Y800 and image/jpeg MJPG, while YUY2 or Y42B stay as they are.
    const char *subType;
    int width;
    int height;
    // Bits per pixel averaged over the picture, so the 4:2:0 formats I420, YV12 and NV12 count 12
    // and the 4:2:2 ones 16. MJPG counts 24, whatever its compressed size.
    int bitCount;
    bool interlaced;
    // The rate is 0/1 when the caps name none, as in the last structure of
    // WhatCannotBeShownIsLeftOut.
    int rateNumerator;
    int rateDenominator;
};

// One device's caps and the complete list they must give.
struct CapsCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores, as GoogleTest demands.
    const char *name;
    const char *caps;
    // Order and length both count: entries are compared by position, and an empty list means that
    // nothing may be offered.
    std::vector<Entry> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CapsCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CapsCase &c, std::ostream *os) { *os << c.name; }

// Has no state of its own; it only ties the parameter type to the TEST_P below.
class FormatsFromCaps : public testing::TestWithParam<CapsCase> {};

TEST_P(FormatsFromCaps, NormalisesTheDeviceCaps) {
    const CapsCase &c = GetParam();
    const std::vector<GstFormatChoice> choices = FormatsFromCapsText(QString::fromLatin1(c.caps));
    // Must stop the test here: the loop indexes both lists with the same i, and a shorter expected
    // list would be read past its end.
    ASSERT_EQ(choices.size(), c.expected.size());
    for (std::size_t i = 0; i < choices.size(); ++i) {
        SCOPED_TRACE(i);
        const VideoFormat &got = choices[i].format;
        const Entry &want = c.expected[i];
        EXPECT_EQ(got.subType, QString::fromLatin1(want.subType));
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.bitCount, want.bitCount);
        EXPECT_EQ(got.interlaced, want.interlaced);
        // Numerator and denominator are compared separately, so an equal rate written otherwise,
        // such as 60/2 for 30/1, would fail.
        EXPECT_EQ(got.frameRateNumerator, want.rateNumerator);
        EXPECT_EQ(got.frameRateDenominator, want.rateDenominator);
    }
}

// In the caps texts a semicolon separates structures, braces hold a list, and brackets hold a
// range with an optional step. A size must lie on the steps of both sides: 352x288 fits [160,
// 1280, 16] by [120, 720, 8], being 160 + 12 * 16 and 120 + 21 * 8, but 1024x768 is too high. A
// range's own largest size is listed even if uncommon, as 1000x480 is. For rates, [1/1,
// 60000/1001] ends just under 60 and so gives 30, while [20/1, 24/1] gives its upper end. Repeated
// sizes merge: YUY2 at 15, 25 and 5 is one entry at 25.
const CapsCase kCapsCases[] = {
    {"SubTypesAndBitCounts",
     "video/x-raw,format=YUY2,width=8,height=6,framerate=30/1;"
     "video/x-raw,format=UYVY,width=8,height=6,framerate=30/1;"
     "image/jpeg,width=8,height=6,framerate=30/1;"
     "video/x-raw,format=I420,width=8,height=6,framerate=30/1;"
     "video/x-raw,format=YV12,width=8,height=6,framerate=30/1;"
     "video/x-raw,format=NV12,width=8,height=6,framerate=30/1;"
     "video/x-raw,format=BGR,width=8,height=6,framerate=30/1;"
     "video/x-raw,format=BGRx,width=8,height=6,framerate=30/1;"
     "video/x-raw,format=GRAY8,width=8,height=6,framerate=30/1;"
     "video/x-raw,format=RGB16,width=8,height=6,framerate=30/1;"
     "video/x-raw,format=Y42B,width=8,height=6,framerate=30/1",
     {{"YUY2", 8, 6, 16, false, 30, 1},
      {"UYVY", 8, 6, 16, false, 30, 1},
      {"MJPG", 8, 6, 24, false, 30, 1},
      {"I420", 8, 6, 12, false, 30, 1},
      {"YV12", 8, 6, 12, false, 30, 1},
      {"NV12", 8, 6, 12, false, 30, 1},
      {"RGB24", 8, 6, 24, false, 30, 1},
      {"RGB32", 8, 6, 32, false, 30, 1},
      {"Y800", 8, 6, 8, false, 30, 1},
      {"RGB16", 8, 6, 16, false, 30, 1},
      {"Y42B", 8, 6, 16, false, 30, 1}}},
    {"RateListsGiveTheirHighestRangesAUsualRate",
     "video/x-raw,format=YUY2,width=640,height=480,framerate={ 5/1, 30/1, 15/1 };"
     "video/x-raw,format=YUY2,width=320,height=240,framerate=[ 1/1, 60000/1001 ];"
     "image/jpeg,width=1280,height=720,framerate={ (fraction)[ 1/1, 10/1 ], 24/1 };"
     "video/x-raw,format=YUY2,width=256,height=192,framerate=[ 0/1, 2147483647/1 ];"
     "video/x-raw,format=YUY2,width=160,height=120,framerate=[ 1/2, 2/1 ];"
     "video/x-raw,format=YUY2,width=176,height=144,framerate=[ 20/1, 24/1 ]",
     {{"YUY2", 640, 480, 16, false, 30, 1},
      {"YUY2", 320, 240, 16, false, 30, 1},
      {"MJPG", 1280, 720, 24, false, 24, 1},
      {"YUY2", 256, 192, 16, false, 60, 1},
      {"YUY2", 160, 120, 16, false, 2, 1},
      {"YUY2", 176, 144, 16, false, 24, 1}}},
    {"SteppedSizeRangesGiveTheCommonSizesOnTheirStepsLargestFirst",
     "video/x-raw,format=YUY2,width=[ 360, 720, 360 ],height=[ 288, 576, 288 ],framerate=25/1;"
     "video/x-raw,format=UYVY,width=[ 160, 1280, 16 ],height=[ 120, 720, 8 ],framerate=30/1",
     {{"YUY2", 720, 576, 16, false, 25, 1},
      {"UYVY", 1280, 720, 16, false, 30, 1},
      {"UYVY", 800, 600, 16, false, 30, 1},
      {"UYVY", 720, 576, 16, false, 30, 1},
      {"UYVY", 720, 480, 16, false, 30, 1},
      {"UYVY", 640, 480, 16, false, 30, 1},
      {"UYVY", 352, 288, 16, false, 30, 1},
      {"UYVY", 320, 240, 16, false, 30, 1},
      {"UYVY", 176, 144, 16, false, 30, 1},
      {"UYVY", 160, 120, 16, false, 30, 1}}},
    {"AWideRangeHoldsEveryCommonSize",
     "video/x-raw,format=NV12,width=[ 16, 4096 ],height=[ 16, 2160 ],framerate=30/1",
     {{"NV12", 4096, 2160, 12, false, 30, 1}, {"NV12", 3840, 2160, 12, false, 30, 1},
      {"NV12", 2560, 1440, 12, false, 30, 1}, {"NV12", 1920, 1080, 12, false, 30, 1},
      {"NV12", 1280, 1024, 12, false, 30, 1}, {"NV12", 1280, 720, 12, false, 30, 1},
      {"NV12", 1024, 768, 12, false, 30, 1},  {"NV12", 800, 600, 12, false, 30, 1},
      {"NV12", 720, 576, 12, false, 30, 1},   {"NV12", 720, 480, 12, false, 30, 1},
      {"NV12", 640, 480, 12, false, 30, 1},   {"NV12", 352, 288, 12, false, 30, 1},
      {"NV12", 320, 240, 12, false, 30, 1},   {"NV12", 176, 144, 12, false, 30, 1},
      {"NV12", 160, 120, 12, false, 30, 1}}},
    {"OneSideRangedTheOtherFixed",
     "video/x-raw,format=YUY2,width=[ 640, 1000, 4 ],height=480,framerate=30/1;"
     "image/jpeg,width=640,height=[ 240, 480 ],framerate=30/1",
     {{"YUY2", 1000, 480, 16, false, 30, 1},
      {"YUY2", 720, 480, 16, false, 30, 1},
      {"YUY2", 640, 480, 16, false, 30, 1},
      {"MJPG", 640, 480, 24, false, 30, 1}}},
    {"ARangeHoldingNoCommonSizeGivesItsLargest",
     "video/x-raw,format=GRAY8,width=[ 64, 512, 64 ],height=[ 64, 256, 64 ],framerate=30/1",
     {{"Y800", 512, 256, 8, false, 30, 1}}},
    {"OneEntryPerFormatAndSizeAtItsFirstPlace",
     "video/x-raw,format=YUY2,width=640,height=480,framerate=15/1;"
     "video/x-raw,format=NV12,width=640,height=480,framerate=30/1;"
     "video/x-raw,format=YUY2,width=640,height=480,framerate=25/1;"
     "video/x-raw,format=YUY2,width=640,height=480,framerate=5/1",
     {{"YUY2", 640, 480, 16, false, 25, 1}, {"NV12", 640, 480, 12, false, 30, 1}}},
    {"FormatAndSizeListsAreExpanded",
     "video/x-raw,format={ YUY2, I420 },width={ 320, 640 },height=240,framerate=30/1",
     {{"YUY2", 320, 240, 16, false, 30, 1},
      {"YUY2", 640, 240, 16, false, 30, 1},
      {"I420", 320, 240, 12, false, 30, 1},
      {"I420", 640, 240, 12, false, 30, 1}}},
    {"InterlacedModesOtherThanProgressive",
     "video/x-raw,format=YUY2,width=720,height=576,framerate=25/1,interlace-mode=interleaved;"
     "video/x-raw,format=YUY2,width=720,height=480,framerate=30/1,interlace-mode=mixed;"
     "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1,interlace-mode=progressive",
     {{"YUY2", 720, 576, 16, true, 25, 1},
      {"YUY2", 720, 480, 16, true, 30, 1},
      {"YUY2", 640, 480, 16, false, 30, 1}}},
    {"WhatCannotBeShownIsLeftOut",
     "video/x-h264,width=1920,height=1080,framerate=30/1;"
     "video/x-raw,width=640,height=480,framerate=30/1;"
     "video/x-raw,format=Z16,width=640,height=480,framerate=30/1;"
     "video/x-raw,format=ENCODED,width=640,height=480,framerate=30/1;"
     "video/x-raw,format={ Z16, GRAY16_LE },width=320,height=240,framerate=30/1;"
     "video/x-bayer,format=rggb,width=640,height=480,framerate=30/1;"
     "video/x-raw,format=YUY2,width=160,height=120",
     {{"GRAY16_LE", 320, 240, 16, false, 30, 1}, {"YUY2", 160, 120, 16, false, 0, 1}}},
    {"NoCaps", "", {}},
};

// The generator turns each case's name into the test's suffix, so a single case can be picked with
// a filter.
INSTANTIATE_TEST_SUITE_P(Table, FormatsFromCaps, testing::ValuesIn(kCapsCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Checks the caps text kept beside each format, which the table test above does not look at.
TEST(FormatsFromCapsFilter, FixesTheChosenFormatAndKeepsTheOtherFields) {
    const std::vector<GstFormatChoice> choices = FormatsFromCapsText(QStringLiteral(
        "video/x-raw,format={ YUY2, NV12 },width=720,height=576,"
        "framerate={ 25/1, 50/1 },interlace-mode=interleaved;"
        "image/jpeg,width=1280,height=720,framerate=[ 1/1, 30/1 ]"));
    // The format list gives two entries and the JPEG structure one. Indexes 1 and 2 are read next,
    // so a wrong count has to end the test.
    ASSERT_EQ(choices.size(), 3u);
    // The list { 25/1, 50/1 } is fixed to its highest rate, and interlace-mode is carried over
    // although it was not chosen from. The comparison is by text, so field order, spaces and the
    // written types matter too.
    EXPECT_EQ(choices[1].caps,
              QStringLiteral("video/x-raw, format=(string)NV12, width=(int)720, height=(int)576, "
                             "framerate=(fraction)50/1, interlace-mode=(string)interleaved"));
    // The range [ 1/1, 30/1 ] becomes 30/1, and no interlace-mode is added where the device gave
    // none.
    EXPECT_EQ(choices[2].caps, QStringLiteral("image/jpeg, width=(int)1280, height=(int)720, "
                                              "framerate=(fraction)30/1"));
}

// Among formats of at least 15 frames per second the largest area wins; if there are none, the
// highest rate does. Ties go to the earlier entry in both cases.
TEST(DefaultFormatIndex, TakesTheLargestFluentFormatElseTheFastest) {
    struct Row {
        const char *name;
        std::vector<VideoFormat> formats;
        // An index into formats, or -1 when that list is empty.
        int expected;
    };
    // Only size and rate vary between the formats, so nothing else can sway the choice.
    const auto f = [](int w, int h, int num, int den = 1) {
        return VideoFormat{"YUY2", w, h, 16, false, num, den};
    };
    // 2999/200 is 14.995, which rounding to a whole number would wrongly let pass as 15. In
    // areaNotWidth, 1280x1024 has 1310720 pixels and beats the wider 1600x600 with 960000. In
    // noneFluentTakesTheFastest the two formats at 9 tie, and the first is taken although the
    // second is larger.
    const Row rows[] = {
        {"none", {}, -1},
        // A 4K webcam: its largest raw size crawls, MJPEG 1080p runs.
        {"largestAtFifteenOrMore", {f(3840, 2160, 1), f(640, 480, 30), f(1920, 1080, 30), f(1280, 720, 30)}, 2},
        {"fifteenCounts", {f(640, 480, 30), f(1280, 720, 15)}, 1},
        {"justBelowFifteenDoesNot", {f(640, 480, 30), f(1280, 720, 2999, 200)}, 0},
        {"equalSizesKeepTheDeviceOrder", {f(320, 240, 30), f(640, 480, 15), f(640, 480, 30)}, 1},
        {"areaNotWidth", {f(1280, 1024, 30), f(1600, 600, 30)}, 0},
        {"noneFluentTakesTheFastest", {f(1920, 1080, 2), f(640, 480, 9), f(1280, 720, 9)}, 1},
        {"noRatesAtAllTakesTheFirst", {f(640, 480, 0), f(1280, 720, 0)}, 0},
    };
    for (const Row &row : rows) EXPECT_EQ(DefaultFormatIndex(row.formats), row.expected) << row.name;
}

}  // namespace
