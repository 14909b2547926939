// The format list of a device from its caps, and the description texts.

#include "platform/capture/GstFormatList.h"

#include <gtest/gtest.h>

namespace {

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
    for (const Row &row : rows)
        EXPECT_EQ(FormatDescription(row.format), QString::fromLatin1(row.expected));
}

// What one entry of the list should say.
struct Entry {
    const char *subType;
    int width;
    int height;
    int bitCount;
    bool interlaced;
    int rateNumerator;
    int rateDenominator;
};

struct CapsCase {
    const char *name;
    const char *caps;
    std::vector<Entry> expected;
};

void PrintTo(const CapsCase &c, std::ostream *os) { *os << c.name; }

class FormatsFromCaps : public testing::TestWithParam<CapsCase> {};

TEST_P(FormatsFromCaps, NormalisesTheDeviceCaps) {
    const CapsCase &c = GetParam();
    const std::vector<GstFormatChoice> choices = FormatsFromCapsText(QString::fromLatin1(c.caps));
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
        EXPECT_EQ(got.frameRateNumerator, want.rateNumerator);
        EXPECT_EQ(got.frameRateDenominator, want.rateDenominator);
    }
}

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
    {"RateListsAndRangesGiveTheirHighest",
     "video/x-raw,format=YUY2,width=640,height=480,framerate={ 5/1, 30/1, 15/1 };"
     "video/x-raw,format=YUY2,width=320,height=240,framerate=[ 1/1, 60000/1001 ];"
     "image/jpeg,width=1280,height=720,framerate={ (fraction)[ 1/1, 10/1 ], 24/1 }",
     {{"YUY2", 640, 480, 16, false, 30, 1},
      {"YUY2", 320, 240, 16, false, 60000, 1001},
      {"MJPG", 1280, 720, 24, false, 24, 1}}},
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
     "video/x-raw,format=YUY2,width=[ 16, 4096 ],height=[ 16, 2160 ],framerate=30/1;"
     "video/x-raw,format=YUY2,width=160,height=120",
     {{"YUY2", 160, 120, 16, false, 0, 1}}},
    {"NoCaps", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Table, FormatsFromCaps, testing::ValuesIn(kCapsCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FormatsFromCapsFilter, FixesTheChosenFormatAndKeepsTheOtherFields) {
    const std::vector<GstFormatChoice> choices = FormatsFromCapsText(QStringLiteral(
        "video/x-raw,format={ YUY2, NV12 },width=720,height=576,"
        "framerate={ 25/1, 50/1 },interlace-mode=interleaved;"
        "image/jpeg,width=1280,height=720,framerate=[ 1/1, 30/1 ]"));
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[1].caps,
              QStringLiteral("video/x-raw, format=(string)NV12, width=(int)720, height=(int)576, "
                             "framerate=(fraction)50/1, interlace-mode=(string)interleaved"));
    EXPECT_EQ(choices[2].caps, QStringLiteral("image/jpeg, width=(int)1280, height=(int)720, "
                                              "framerate=(fraction)30/1"));
}

}  // namespace
