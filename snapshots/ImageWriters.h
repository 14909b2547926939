#pragma once
// Shot pictures as BMP, JPEG and PNG files.
//
// The writers take a QImage of any format. Format_RGB32 pictures (frames from
// the capture back end, window and screen grabs) are read in place; any other
// format is converted to RGB888 first. Alpha is not written: files are 24-bit
// RGB.
//
// Each Write* encodes the whole file in memory, then writes it to a temporary
// file in the target folder and renames that over the target, so a failed write
// leaves no partial file and keeps a previous file of that name. Failures raise
// LensoraError "Cannot write "<path>": <reason>" (no such folder, no permission,
// disk full, an encoder error, an empty picture). A null picture writes nothing
// and raises that error with the reason "the picture is empty".

#include <QByteArray>
#include <QImage>
#include <QString>

// JPEG quality as row 13 gives it, limited to the IJG scale: below 1 is 1,
// above 100 is 100.
int ClampJpegQuality(int qualityPercent);

// PNG compression settings. The default, chosen with bench/SnapshotEncodersBench
// on a 1920x1080 camera-like frame (gradients plus sensor noise), is the Sub
// filter alone with zlib's run-length strategy: about 70 ms CPU and 3.00 MB,
// where libpng's own default (level 6, all filters) takes about 820 ms for
// 2.88 MB, level 1 with Sub and the filtered strategy about 105 ms for 3.49 MB,
// and level 6 with Sub about 550 ms for the same 3.00 MB. On a quieter frame the
// choice is also smaller than libpng's default (1.82 MB against 1.91 MB).
// Huffman-only coding is a little faster but finds no runs in flat regions of
// window and screen grabs.
struct PngSettings {
    int compressionLevel;   // zlib 0..9
    int filters;            // libpng PNG_FILTER_* mask
    int strategy;           // zlib strategy (Z_FILTERED, Z_RLE, ...)
};
PngSettings DefaultPngSettings();

void WriteBmp(const QImage &image, const QString &path);
// `qualityPercent` on the IJG scale, limited by ClampJpegQuality; 4:2:0 chroma,
// baseline, the library's default DCT.
void WriteJpeg(const QImage &image, const QString &path, int qualityPercent);
void WritePng(const QImage &image, const QString &path);

// The encoders behind the writers, file bytes in memory. They raise LensoraError
// with the bare reason (no file name) on failure, for a null picture too.
// 24-bit, bottom-up rows padded to 4 bytes, BITMAPINFOHEADER, the picture's
// dots per metre.
QByteArray EncodeBmp(const QImage &image);
QByteArray EncodeJpeg(const QImage &image, int qualityPercent);
QByteArray EncodePng(const QImage &image, const PngSettings &settings = DefaultPngSettings());
