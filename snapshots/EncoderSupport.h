#pragma once
// Shared by the three encoders (not for use outside snapshots/).

#include <QByteArray>
#include <QImage>
#include <cstddef>

// Pixels as the encoders read them: the picture itself when it is RGB32 on a
// little-endian machine (bytes B, G, R, X), otherwise an RGB888 copy (R, G, B).
struct EncoderInput {
    QImage image;
    bool bgrx = false;
};

// Raises LensoraError "the picture is empty" for a null picture.
EncoderInput PrepareEncoderInput(const QImage &image);

// A growing malloc'd buffer that the libjpeg and libpng callbacks fill. Plain
// data on purpose: those callbacks run between setjmp and longjmp and must not
// throw, so growth reports failure instead (the caller turns it into the
// library's own error).
struct ByteSink {
    unsigned char *data;
    std::size_t size;
    std::size_t capacity;
};

// Makes room for at least `minCapacity` bytes; false when memory runs out.
bool ByteSinkReserve(ByteSink *sink, std::size_t minCapacity);
bool ByteSinkAppend(ByteSink *sink, const unsigned char *bytes, std::size_t count);

// Owns a ByteSink's memory.
class OwnedByteSink {
public:
    OwnedByteSink() = default;
    OwnedByteSink(const OwnedByteSink &) = delete;
    OwnedByteSink &operator=(const OwnedByteSink &) = delete;
    ~OwnedByteSink();

    ByteSink *get() { return &sink_; }
    QByteArray ToByteArray() const;

private:
    ByteSink sink_{nullptr, 0, 0};
};
