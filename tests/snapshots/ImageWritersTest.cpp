/*
 * Checks the BMP, PNG and JPEG writers by writing small generated pictures into a temporary folder
 * and decoding them again with Qt. Lossless output must match the source exactly, JPEG output only
 * within a tolerance, and the BMP bytes are also read field by field. The failure tests first put
 * a good file in place, then provoke an error and compare the folder and the file's bytes with
 * what was there before. WriterCase lets one test body serve all three writers, and WriterFixture
 * supplies the folder.
 */
#include "base/LensoraError.h"
#include "snapshots/ImageWriters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

// Neighbouring pixels differ in every channel, so a swapped channel, a flipped
// or shifted row shows.
QImage PatternImage(int width, int height, QImage::Format format) {
    // Drawn in RGB32 because setPixel then takes the qRgb value as it is. Pixel (0,0) is (0, 5,
    // 40), its right neighbour (53, 34, 51) and the one below it (17, 76, 137).
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb((x * 53 + y * 17) % 256, (x * 29 + y * 71 + 5) % 256, (x * 11 + y * 97 + 40) % 256));
        }
    }
    // Callers compare against this converted picture, so colours lost in going to RGB16 or
    // Grayscale8 do not count as a writer's error.
    return image.convertToFormat(format);
}

// Smooth content that JPEG keeps close.
QImage GradientImage(int width, int height, QImage::Format format) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The values must stay within 0..255, since qRgb keeps only the low byte and a wrap
            // would make a hard edge. At 33x17 the last pixel (32, 16) is (168, 140, 104); red
            // would wrap from x = 54 and green from y = 40.
            image.setPixel(x, y, qRgb(40 + x * 4, 60 + y * 5, 200 - x * 2 - y * 2));
        }
    }
    return image.convertToFormat(format);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray ReadAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads four bytes, lowest first, by starting at the highest: 36 00 00 00 in hex gives 54. The
// cast to an unsigned byte keeps values from 0x80 up from being sign-extended over the other
// bytes. The caller must make sure that at + 3 lies inside the array.
std::uint32_t Le32(const QByteArray &bytes, int at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// Walks the size of the first picture, so the second must be at least as large; callers assert
// equal sizes before. Alpha is not compared.
int MaxChannelDifference(const QImage &a, const QImage &b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return worst;
}

using Writer = std::function<void(const QImage &, const QString &)>;

struct WriterCase {
    const char *name;
    const char *extension;
    // A std::function, so that WriteJpeg with its extra quality argument fits the same call as the
    // other two.
    Writer write;
};

void PrintTo(const WriterCase &c, std::ostream *out) { *out << c.extension; }

const WriterCase kBmp{"Bmp", ".bmp", WriteBmp};
const WriterCase kPng{"Png", ".png", WritePng};
const WriterCase kJpeg{"Jpeg", ".jpg", [](const QImage &image, const QString &path) { WriteJpeg(image, path, 90); }};

// Not a testing::Test itself, but mixed into the parameterized suites beside TestWithParam.
// GoogleTest builds a new fixture object for each test, so each starts with an empty folder that
// is removed with the object.
class WriterFixture {
protected:
    QTemporaryDir dir_;
    QString PathOf(const QString &name) const { return dir_.filePath(name); }
    // Hidden files are listed too, so a leftover temporary file with a leading dot is noticed.
    // Folders are not listed.
    QStringList Entries() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden); }
};

// ---- Lossless writers: what Qt decodes is exactly what was written.

struct LosslessCase {
    WriterCase writer;
    // The pixel format handed to the writer, not the one stored in the file.
    QImage::Format format;
    int width;
    int height;
};

void PrintTo(const LosslessCase &row, std::ostream *out) {
    *out << row.writer.name << " format " << row.format << ' ' << row.width << 'x' << row.height;
}

class LosslessRoundTrip : public testing::TestWithParam<LosslessCase>, protected WriterFixture {};

TEST_P(LosslessRoundTrip, DecodesToTheSamePixels) {
    const LosslessCase &row = GetParam();
    const QImage image = PatternImage(row.width, row.height, row.format);
    const QString path = PathOf(QStringLiteral("shot") + row.writer.extension);
    row.writer.write(image, path);

    const QImage decoded(path);
    ASSERT_FALSE(decoded.isNull());
    ASSERT_EQ(decoded.size(), image.size());
    EXPECT_EQ(MaxChannelDifference(decoded, image), 0);
    // Holds for the ARGB32 sources as well: the pattern is opaque, and the file must not gain an
    // alpha channel.
    EXPECT_FALSE(decoded.hasAlphaChannel());
}

// The BMP widths 3, 5, 4, 1 and 7 need 3, 1, 0, 1 and 3 padding bytes per row.
INSTANTIATE_TEST_SUITE_P(Writers, LosslessRoundTrip, testing::Values(
    LosslessCase{kBmp, QImage::Format_RGB32, 3, 4}, LosslessCase{kBmp, QImage::Format_RGB888, 5, 3},
    LosslessCase{kBmp, QImage::Format_ARGB32, 4, 3}, LosslessCase{kBmp, QImage::Format_RGB16, 1, 1},
    LosslessCase{kBmp, QImage::Format_BGR888, 7, 2},
    LosslessCase{kPng, QImage::Format_RGB32, 3, 4}, LosslessCase{kPng, QImage::Format_RGB888, 5, 3},
    LosslessCase{kPng, QImage::Format_ARGB32_Premultiplied, 4, 3}, LosslessCase{kPng, QImage::Format_Grayscale8, 1, 1},
    LosslessCase{kPng, QImage::Format_BGR888, 7, 2}));

// ---- The BMP layout itself: 24-bit, bottom-up, BGR, rows padded to 4 bytes.

TEST(BmpLayout, RowsAreBottomUpBgrAndPaddedToFourBytes) {
    // Three bytes per pixel, rounded up to a multiple of 4: width 5 gives 15, stored as 16. The
    // widths cover every padding length from 0 to 3.
    const struct {
        int width;
        int rowBytes;
    } rows[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.width);
        const int height = 3;
        const QImage image = PatternImage(row.width, height, QImage::Format_RGB32);
        const QByteArray file = EncodeBmp(image);
        // 54 is the 14-byte file header plus the 40-byte info header, so width 5 gives 54 + 16 * 3
        // = 102. This is an ASSERT because the reads below index into the array without a check.
        ASSERT_EQ(file.size(), 54 + row.rowBytes * height);
        EXPECT_EQ(file.left(2), "BM");
        EXPECT_EQ(Le32(file, 2), std::uint32_t(file.size()));
        EXPECT_EQ(Le32(file, 10), 54u);
        EXPECT_EQ(Le32(file, 14), 40u);
        EXPECT_EQ(Le32(file, 18), std::uint32_t(row.width));
        EXPECT_EQ(Le32(file, 22), std::uint32_t(height));     // positive: bottom-up
        // Two 16-bit fields read as one number: planes in the low half, bits per pixel in the high
        // half.
        EXPECT_EQ(Le32(file, 26), 1u | 24u << 16);            // one plane, 24 bits
        EXPECT_EQ(Le32(file, 30), 0u);                        // BI_RGB
        EXPECT_EQ(Le32(file, 34), std::uint32_t(row.rowBytes * height));
        for (int stored = 0; stored < height; ++stored) {
            const int at = 54 + stored * row.rowBytes;
            // Stored row 0 is the picture's last row, here y = 2.
            const QRgb first = image.pixel(0, height - 1 - stored);
            EXPECT_EQ(std::uint8_t(file[at]), qBlue(first));
            EXPECT_EQ(std::uint8_t(file[at + 1]), qGreen(first));
            EXPECT_EQ(std::uint8_t(file[at + 2]), qRed(first));
            for (int pad = row.width * 3; pad < row.rowBytes; ++pad) EXPECT_EQ(file[at + pad], 0) << pad;
        }
    }
}

// ---- JPEG: close to the picture, and the quality is passed on.

class JpegWriter : public testing::TestWithParam<QImage::Format>, protected WriterFixture {};

TEST_P(JpegWriter, DecodesCloseToThePicture) {
    // Neither 33 nor 17 is a multiple of 8, so the partly filled blocks at the right and bottom
    // edges are covered too.
    const QImage image = GradientImage(33, 17, GetParam());
    const QString path = PathOf("shot.jpg");
    WriteJpeg(image, path, 95);
    const QImage decoded(path);
    ASSERT_EQ(decoded.size(), image.size());
    EXPECT_LE(MaxChannelDifference(decoded, image), 12);
}

INSTANTIATE_TEST_SUITE_P(Formats, JpegWriter,
                         testing::Values(QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_ARGB32));

TEST(JpegQuality, IsClampedToOneToHundredAndChangesTheFile) {
    const struct {
        int given, expected;
    } rows[] = {{INT_MIN, 1}, {-5, 1}, {0, 1}, {1, 1}, {50, 50}, {100, 100}, {150, 100}, {INT_MAX, 100}};
    for (const auto &row : rows) EXPECT_EQ(ClampJpegQuality(row.given), row.expected) << row.given;

    const QImage image = PatternImage(64, 64, QImage::Format_RGB32);
    // The busy pattern has much fine detail, so a change in quality shows clearly in the size.
    EXPECT_LT(EncodeJpeg(image, 1).size(), EncodeJpeg(image, 50).size());
    EXPECT_LT(EncodeJpeg(image, 50).size(), EncodeJpeg(image, 100).size());
    // Equal bytes show that EncodeJpeg itself applies the clamp, not just ClampJpegQuality.
    EXPECT_EQ(EncodeJpeg(image, 0), EncodeJpeg(image, 1));
    EXPECT_EQ(EncodeJpeg(image, 150), EncodeJpeg(image, 100));
}

// ---- Failures: one clear error naming the file, nothing partial left behind,
// a previous file of the name kept.

class WriterFailures : public testing::TestWithParam<WriterCase>, protected WriterFixture {};

TEST_P(WriterFailures, MissingFolderRaisesAndCreatesNothing) {
    const QString path = PathOf(QStringLiteral("missing/shot") + GetParam().extension);
    try {
        GetParam().write(PatternImage(4, 3, QImage::Format_RGB32), path);
        FAIL() << "no error";
    } catch (const LensoraError &error) {
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("Cannot write \"%1\": ").arg(path))) << error.what();
        // The 17 characters are the 14 of the opening text up to the first quote and the 3 after
        // the path, so anything longer holds a reason.
        EXPECT_GT(error.text().size(), path.size() + 17) << "no reason given";
    }
    // Needs its own check, because Entries() would not show a created folder.
    EXPECT_FALSE(QFileInfo::exists(PathOf("missing")));
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_P(WriterFailures, EmptyPictureWritesNothingAndKeepsTheOldFile) {
    const QString path = PathOf(QStringLiteral("shot") + GetParam().extension);
    GetParam().write(PatternImage(4, 3, QImage::Format_RGB32), path);
    const QByteArray before = ReadAll(path);
    try {
        GetParam().write(QImage(), path);
        FAIL() << "no error";
    } catch (const LensoraError &error) {
        EXPECT_EQ(error.text(), QStringLiteral("Cannot write \"%1\": the picture is empty").arg(path));
    }
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(Entries(), QStringList{QFileInfo(path).fileName()});
}

TEST_P(WriterFailures, ReplacesAnExistingFile) {
    const QString path = PathOf(QStringLiteral("shot") + GetParam().extension);
    GetParam().write(PatternImage(4, 3, QImage::Format_RGB32), path);
    // The second picture differs in size, so the decoded size tells which of the two writes is on
    // disk.
    GetParam().write(PatternImage(6, 5, QImage::Format_RGB32), path);
    EXPECT_EQ(QImage(path).size(), QSize(6, 5));
    EXPECT_EQ(Entries().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterFailures, testing::Values(kBmp, kPng, kJpeg),
                         [](const testing::TestParamInfo<WriterCase> &info) { return std::string(info.param.name); });

TEST(JpegFailure, EncoderErrorNamesFileAndReasonAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.jpg");
    WriteJpeg(PatternImage(4, 3, QImage::Format_RGB32), path, 90);
    const QByteArray before = ReadAll(path);
    try {
        // The pixels are left unset, as the width alone must make the encoder refuse.
        WriteJpeg(QImage(70000, 1, QImage::Format_RGB888), path, 90);   // beyond JPEG's 65500
        FAIL() << "no error";
    } catch (const LensoraError &error) {
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("Cannot write \"%1\": JPEG encoder: ").arg(path)))
            << error.what();
        EXPECT_TRUE(error.text().contains("65500")) << error.what();
    }
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"wide.jpg"});
}

// An existing shot in a folder that refuses new files (so no temporary file
// either) is still replaced, written in place.
TEST(ShotReplacement, AnExistingFileInAFolderThatRefusesNewFilesIsReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shot.bmp"));
    {
        // The inner block closes the file, and so flushes it, before the permissions change.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // Everyone may write the file, because the write may run under another user below.
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                     QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    ASSERT_TRUE(QFile::setPermissions(path, all));
    // Read and enter but no write: the file can still be reached and opened, while creating or
    // renaming entries is refused.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                      QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther));
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    const auto write = [&] { WriteBmp(image, path); };
    // Permission bits do not hold back root. EXPECT_EXIT runs its block in a child process, so
    // giving up the rights there leaves this process as it was. The group goes first, since after
    // setuid the right to change it is gone. Exit code 2 means the change of user failed, 1 that
    // the write threw, 0 success.
    if (geteuid() == 0) {
        // The superuser makes files anywhere: write as nobody instead.
        EXPECT_EXIT(
            {
                if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
                try {
                    write();
                } catch (...) {
                    _exit(1);
                }
                _exit(0);
            },
            testing::ExitedWithCode(0), "");
    } else {
        EXPECT_NO_THROW(write());
    }
    // Write permission comes back so that QTemporaryDir can delete the file and the folder at the
    // end.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The old content was plain text that decodes to no picture, so a 4x3 size proves the
    // replacement.
    EXPECT_EQ(QImage(path).size(), QSize(4, 3));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("shot.bmp")});
}

}  // namespace
