#include "platform/AtomicFile.h"

#include "base/LensoraError.h"

#include <QSaveFile>

namespace {

void WriteWhole(const QString &path, const QByteArray &bytes, bool directWriteFallback) {
    QSaveFile file(path);
    file.setDirectWriteFallback(directWriteFallback);
    const auto fail = [&] {
        throw LensoraError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    };
    // Unbuffered, so that every failed write shows here: Qt 6.4's commit()
    // ignores a final flush that fails and renames the truncated file into
    // place (a small file on a full disk became an empty one, "saved").
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail();
    // A short write (the disk filled up) sets no error; writing the rest
    // again fails with the reason.
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0) fail();
        written += count;
    }
    if (!file.commit()) fail();
}

}  // namespace

void WriteFileAtomically(const QString &path, const QByteArray &bytes) { WriteWhole(path, bytes, false); }

void WriteFileReplacing(const QString &path, const QByteArray &bytes) { WriteWhole(path, bytes, true); }
