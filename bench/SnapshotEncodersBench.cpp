// The shot encoders on a 1920x1080 camera-like frame: BMP, JPEG at the qualities
// that matter, and PNG across zlib levels, filters and strategies (the figures
// behind DefaultPngSettings), with the file size as a counter.

#include "bench/CameraLikeFrame.h"
#include "snapshots/ImageWriters.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The frame of every benchmark: noise of +-4 levels, like a webcam indoors.
const QImage &Frame() {
    static const QImage frame = CameraLikeFrame(4);
    return frame;
}

// A quieter camera, to check that the PNG choice holds there too.
const QImage &QuietFrame() {
    static const QImage frame = CameraLikeFrame(1);
    return frame;
}

const QImage &FrameRgb888() {
    static const QImage frame = Frame().convertToFormat(QImage::Format_RGB888);
    return frame;
}

void ReportSize(benchmark::State &state, qsizetype bytes) {
    state.counters["kB"] = static_cast<double>(bytes) / 1024.0;
}

void BM_Bmp(benchmark::State &state) {
    qsizetype size = 0;
    for (auto _ : state) size = EncodeBmp(Frame()).size();
    ReportSize(state, size);
}
BENCHMARK(BM_Bmp)->Unit(benchmark::kMillisecond);

// For comparison: Qt's own BMP writer.
void BM_QtBmp(benchmark::State &state) {
    qsizetype size = 0;
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Frame().save(&buffer, "BMP");
        size = bytes.size();
    }
    ReportSize(state, size);
}
BENCHMARK(BM_QtBmp)->Unit(benchmark::kMillisecond);

void BM_Jpeg(benchmark::State &state) {
    const int quality = static_cast<int>(state.range(0));
    qsizetype size = 0;
    for (auto _ : state) size = EncodeJpeg(Frame(), quality).size();
    ReportSize(state, size);
}
BENCHMARK(BM_Jpeg)->Arg(90)->Arg(100)->Unit(benchmark::kMillisecond);

// The same from an RGB888 picture, and the conversion the RGB32 path saves.
void BM_JpegFromRgb888(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(EncodeJpeg(FrameRgb888(), 90));
}
BENCHMARK(BM_JpegFromRgb888)->Unit(benchmark::kMillisecond);

void BM_ConvertToRgb888(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(Frame().convertToFormat(QImage::Format_RGB888));
}
BENCHMARK(BM_ConvertToRgb888)->Unit(benchmark::kMillisecond);

// Args: zlib level, libpng filter mask, zlib strategy, frame (0 usual, 1 quiet).
void BM_Png(benchmark::State &state) {
    const PngSettings settings{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                               static_cast<int>(state.range(2))};
    const QImage &frame = state.range(3) == 0 ? Frame() : QuietFrame();
    qsizetype size = 0;
    for (auto _ : state) size = EncodePng(frame, settings).size();
    ReportSize(state, size);
}
void PngGrid(benchmark::internal::Benchmark *bench) {
    const int filterSets[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_PAETH, PNG_ALL_FILTERS};
    for (int level : {1, 3, 6, 9}) {
        for (int filters : filterSets) bench->Args({level, filters, Z_FILTERED, 0});
    }
    // zlib ignores the level (other than 0) with these two strategies.
    for (int filters : filterSets) bench->Args({1, filters, Z_RLE, 0});
    for (int filters : {PNG_FILTER_SUB, PNG_FILTER_UP}) bench->Args({1, filters, Z_HUFFMAN_ONLY, 0});
    // libpng's own default against the choice, on the quiet frame.
    bench->Args({6, PNG_ALL_FILTERS, Z_FILTERED, 1});
    bench->Args({1, PNG_FILTER_SUB, Z_FILTERED, 1});
    bench->Args({1, PNG_FILTER_SUB, Z_RLE, 1});
    bench->Args({1, PNG_FILTER_UP, Z_RLE, 1});
    bench->ArgNames({"level", "filters", "strategy", "frame"});
}
BENCHMARK(BM_Png)->Apply(PngGrid)->Unit(benchmark::kMillisecond);

// The whole write with the chosen settings, file included.
void BM_WriteFile(benchmark::State &state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("shot");
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: WriteBmp(Frame(), path + ".bmp"); break;
        case 1: WriteJpeg(Frame(), path + ".jpg", 90); break;
        default: WritePng(Frame(), path + ".png"); break;
        }
    }
}
BENCHMARK(BM_WriteFile)->ArgName("format")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
