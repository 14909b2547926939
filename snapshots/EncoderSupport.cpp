/*
 * Hands the encoders their pixels in one of two byte layouts and collects their output in a buffer
 * that starts at 65536 bytes and doubles, so a request for 200000 bytes gives 262144.
 */
#include "snapshots/EncoderSupport.h"

#include "base/LensoraError.h"

#include <QSysInfo>
#include <cstdlib>
#include <cstring>

EncoderInput PrepareEncoderInput(const QImage &image) {
    if (image.isNull()) throw LensoraError(QStringLiteral("the picture is empty"));
    constexpr bool kLittleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (kLittleEndian && image.format() == QImage::Format_RGB32) return {image, true};
    return {image.convertToFormat(QImage::Format_RGB888), false};
}

bool ByteSinkReserve(ByteSink *sink, std::size_t minCapacity) {
    if (minCapacity <= sink->capacity) return true;
    std::size_t capacity = sink->capacity < 65536 ? 65536 : sink->capacity;
    while (capacity < minCapacity) capacity *= 2;
    // The result goes into its own pointer because a failed realloc leaves the old block
    // allocated; sink->data must still point at it so that OwnedByteSink can free it.
    void *grown = std::realloc(sink->data, capacity);
    if (!grown) return false;
    sink->data = static_cast<unsigned char *>(grown);
    sink->capacity = capacity;
    return true;
}

bool ByteSinkAppend(ByteSink *sink, const unsigned char *bytes, std::size_t count) {
    if (!ByteSinkReserve(sink, sink->size + count)) return false;
    std::memcpy(sink->data + sink->size, bytes, count);
    sink->size += count;
    return true;
}

OwnedByteSink::~OwnedByteSink() { std::free(sink_.data); }

QByteArray OwnedByteSink::ToByteArray() const {
    return QByteArray(reinterpret_cast<const char *>(sink_.data), static_cast<qsizetype>(sink_.size));
}
