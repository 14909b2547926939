#include "platform/AtomicFile.h"

#include "app/LensoraError.h"

#include <QSaveFile>

void WriteFileAtomically(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    const auto fail = [&] {
        throw LensoraError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly)) fail();
    if (file.write(bytes) != bytes.size()) fail();
    if (!file.commit()) fail();
}
