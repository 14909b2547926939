// JPEG through libjpeg(-turbo), called directly. libjpeg reports errors by
// longjmp, so RunJpegEncoder holds only C data: everything that needs a
// destructor lives in EncodeJpeg around it.

#include "snapshots/ImageWriters.h"

#include "base/LensoraError.h"
#include "snapshots/EncoderSupport.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// All that crosses into RunJpegEncoder. The pixels and the sink are borrowed from EncodeJpeg, and
// the error text is stored here so that it outlives the frame holding the libjpeg structures.
struct JpegJob {
    const unsigned char *pixels;
    std::ptrdiff_t stride;
    int width;
    int height;
    J_COLOR_SPACE colorSpace;
    int components;
    int quality;
    ByteSink *output;
    char error[JMSG_LENGTH_MAX];
};

struct JpegErrorManager {
    jpeg_error_mgr pub;   // first, so libjpeg's pointer is ours
    std::jmp_buf jump;
    char *message;
};

struct JpegDestination {
    jpeg_destination_mgr pub;   // first, as above
    ByteSink *sink;
};

// libjpeg requires that error_exit does not return. The message is formatted before the jump,
// while cinfo still holds the error code and its parameters.
void JpegErrorExit(j_common_ptr cinfo) {
    auto *manager = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings are not errors; nothing goes to stderr.
void JpegSilent(j_common_ptr) {}

JpegDestination *DestinationOf(j_compress_ptr cinfo) {
    return reinterpret_cast<JpegDestination *>(cinfo->dest);
}

void JpegInitDestination(j_compress_ptr cinfo) {
    ByteSink *sink = DestinationOf(cinfo)->sink;
    // A first guess of a quarter byte per pixel, to save reallocations: 1920x1080 gives 518400,
    // which ByteSinkReserve rounds up to 524288.
    const std::size_t guess = static_cast<std::size_t>(cinfo->image_width) * cinfo->image_height / 4;
    if (!ByteSinkReserve(sink, guess)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    cinfo->dest->next_output_byte = sink->data;
    cinfo->dest->free_in_buffer = sink->capacity;
}

// Called with the whole buffer full.
boolean JpegEmptyBuffer(j_compress_ptr cinfo) {
    ByteSink *sink = DestinationOf(cinfo)->sink;
    // The size comes from the capacity because libjpeg does not keep free_in_buffer up to date for
    // this call. Growing may move the block, so the write pointer is rebuilt from sink->data: a
    // full 65536 becomes 131072 with 65536 free.
    sink->size = sink->capacity;
    if (!ByteSinkReserve(sink, sink->capacity * 2)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 2);
    cinfo->dest->next_output_byte = sink->data + sink->size;
    cinfo->dest->free_in_buffer = sink->capacity - sink->size;
    return TRUE;
}

void JpegTermDestination(j_compress_ptr cinfo) {
    ByteSink *sink = DestinationOf(cinfo)->sink;
    // free_in_buffer counts down from the full capacity, so the difference is the bytes written:
    // 131072 with 31072 left gives 100000.
    sink->size = sink->capacity - cinfo->dest->free_in_buffer;
}

// Only C data in this frame: the longjmp out of libjpeg lands here.
bool RunJpegEncoder(JpegJob *job) {
    jpeg_compress_struct cinfo;
    JpegErrorManager errors;
    JpegDestination destination;
    // Zeroed before setjmp so that jpeg_destroy_compress finds no memory manager to release if
    // creation itself fails.
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JpegErrorExit;
    errors.pub.output_message = JpegSilent;
    errors.message = job->error;
    // Must be armed before the first libjpeg call that can fail. An error in any call below comes
    // back here with a nonzero value, and the text is already in job->error.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    destination.pub.init_destination = JpegInitDestination;
    destination.pub.empty_output_buffer = JpegEmptyBuffer;
    destination.pub.term_destination = JpegTermDestination;
    destination.sink = job->output;
    cinfo.dest = &destination.pub;

    cinfo.image_width = static_cast<JDIMENSION>(job->width);
    cinfo.image_height = static_cast<JDIMENSION>(job->height);
    cinfo.input_components = job->components;
    cinfo.in_color_space = job->colorSpace;
    // Needs in_color_space to be set already, and resets the quality tables, so jpeg_set_quality
    // has to follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job->quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg advances next_scanline itself. Rows are found by stride, not by width times
        // components, because QImage pads each row to 4 bytes.
        JSAMPROW row = const_cast<JSAMPROW>(job->pixels + job->stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

QByteArray EncodeJpeg(const QImage &image, int qualityPercent) {
    // Keeps the pixels alive for the whole run; job.pixels points into this image.
    const EncoderInput input = PrepareEncoderInput(image);
    OwnedByteSink output;
    JpegJob job{};
    job.pixels = input.image.constBits();
    job.stride = input.image.bytesPerLine();
    job.width = input.image.width();
    job.height = input.image.height();
    job.colorSpace = input.bgrx ? JCS_EXT_BGRX : JCS_RGB;
    job.components = input.bgrx ? 4 : 3;
    job.quality = ClampJpegQuality(qualityPercent);
    job.output = output.get();
    if (!RunJpegEncoder(&job)) {
        throw LensoraError(QStringLiteral("JPEG encoder: %1").arg(QString::fromLocal8Bit(job.error)));
    }
    return output.ToByteArray();
}
