// Shot names: the mask's "*" replaced by the stamp, the extension rule, and
// ReplaceAllText against QString::replace.
// Input: the format number, then stamp, mask and executable path split at
// line breaks.

#include "FuzzSupport.h"

#include "snapshots/ShotNames.h"

namespace {

bool EndsWithExtensionOf(const QString &name, int format) {
    switch (format) {
    case kShotJpeg: return name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".jpeg"));
    case kShotPng: return name.endsWith(QLatin1String(".png"));
    default: return name.endsWith(QLatin1String(".bmp"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1) return 0;
    const int format = static_cast<std::int8_t>(data[0]) % 5;   // -4..4: outside 0..2 counts as BMP
    const QStringList pieces = fuzz::Pieces(fuzz::Bytes(data + 1, size - 1), '\n');
    const QString rawStamp = pieces.value(0);
    // As it stands in a file name: "/" and NUL become "-".
    QString stamp = rawStamp;
    for (QChar &c : stamp)
        if (c.isNull() || c == u'/') c = u'-';
    const QString mask = pieces.value(1);
    const QString executable = pieces.value(2);
    const std::string detail = fuzz::Quoted(rawStamp) + " " + fuzz::Quoted(mask) + " " + fuzz::Quoted(executable);

    const QString name = BuildShotFileName(format, rawStamp, mask, executable);
    FUZZ_CHECK(EndsWithExtensionOf(name, format >= kShotBmp && format <= kShotPng ? format : kShotBmp), detail);
    const QString base = mask.contains(u'*') ? QString(mask).replace(u'*', stamp) : QString();
    if (mask.contains(u'*')) {
        // The name is the filled mask, perhaps with the extension added.
        FUZZ_CHECK(name.startsWith(base) && name.size() - base.size() <= 4, detail);
    } else {
        FUZZ_CHECK(name.contains(u'_' + stamp), detail);
    }

    for (const QString &pattern : {rawStamp, mask, executable}) {
        const QString replaced = ReplaceAllText(mask, pattern, executable);
        if (pattern.isEmpty()) FUZZ_CHECK(replaced == mask, detail);
        else FUZZ_CHECK(replaced == QString(mask).replace(pattern, executable, Qt::CaseSensitive), detail);
    }
    return 0;
}
