// PNG through libpng, called directly. libpng reports errors by longjmp, so
// RunPngEncoder holds only C data: everything that needs a destructor lives in
// EncodePng around it.

#include "snapshots/ImageWriters.h"

#include "base/LensoraError.h"
#include "snapshots/EncoderSupport.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <png.h>

namespace {

constexpr std::size_t kPngMessageSize = 256;

// Serves as libpng's error pointer too, which is how PngError reaches the error buffer.
struct PngJob {
    const unsigned char *pixels;
    std::ptrdiff_t stride;
    int width;
    int height;
    bool bgrx;
    PngSettings settings;
    ByteSink *output;
    char error[kPngMessageSize];
};

// libpng does not allow an error handler to return. The text is copied first, cut to 255
// characters and a terminator if longer.
void PngError(png_structp png, png_const_charp message) {
    auto *job = static_cast<PngJob *>(png_get_error_ptr(png));
    std::snprintf(job->error, sizeof job->error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are not errors; nothing goes to stderr.
void PngWarning(png_structp, png_const_charp) {}

void PngWrite(png_structp png, png_bytep bytes, png_size_t count) {
    if (!ByteSinkAppend(static_cast<ByteSink *>(png_get_io_ptr(png)), bytes, count)) {
        // Does not return: it goes through PngError to the setjmp in RunPngEncoder.
        png_error(png, "out of memory");
    }
}

// Empty but needed: given a null flush function, a libpng built with stdio would install its own,
// which treats the io pointer as a FILE.
void PngFlush(png_structp) {}

// Only C data in this frame: the longjmp out of libpng lands here.
bool RunPngEncoder(PngJob *job) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, PngError, PngWarning);
    if (!png) {
        std::snprintf(job->error, sizeof job->error, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(job->error, sizeof job->error, "out of memory");
        return false;
    }
    // png and info are both assigned before this point and not changed after it, so their values
    // are still defined when a longjmp arrives.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, job->output, PngWrite, PngFlush);
    png_set_compression_level(png, job->settings.compressionLevel);
    png_set_compression_strategy(png, job->settings.strategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, job->settings.filters);
    png_set_IHDR(png, info, static_cast<png_uint_32>(job->width), static_cast<png_uint_32>(job->height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    if (job->bgrx) {
        // The header has already declared 8-bit RGB; these two describe only the rows handed in.
        // With BGRX input libpng drops each fourth byte and swaps B and R, so bytes 10 20 30 255
        // are stored as 30 20 10.
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    }
    for (int y = 0; y < job->height; ++y) {
        // The stride includes QImage's row padding: an RGB888 row 3 pixels wide has 9 bytes of
        // pixels but a stride of 12.
        png_write_row(png, job->pixels + job->stride * y);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

QByteArray EncodePng(const QImage &image, const PngSettings &settings) {
    // Must outlive RunPngEncoder, since job.pixels points into it.
    const EncoderInput input = PrepareEncoderInput(image);
    OwnedByteSink output;
    PngJob job{};
    job.pixels = input.image.constBits();
    job.stride = input.image.bytesPerLine();
    job.width = input.image.width();
    job.height = input.image.height();
    job.bgrx = input.bgrx;
    job.settings = settings;
    job.output = output.get();
    if (!RunPngEncoder(&job)) {
        throw LensoraError(QStringLiteral("PNG encoder: %1").arg(QString::fromLocal8Bit(job.error)));
    }
    return output.ToByteArray();
}
