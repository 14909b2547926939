/*
 * Builds file names from plain strings and settles clashes between them. Both builders go through
 * StampedName, which cleans the stamp and puts it into the mask or behind the executable's name,
 * then append an extension where it is not there yet. NumberedFreePath leaves it to its caller's
 * predicate to say which names are taken.
 */
#include "snapshots/ShotNames.h"

#include "base/TextUtil.h"

QString ReplaceAllText(const QString &source, const QString &pattern, const QString &replacement) {
    // indexOf would find an empty pattern right at restStart, which would then never advance, and
    // the loop would not end.
    if (pattern.isEmpty()) return source;
    QString result;
    qsizetype restStart = 0;
    for (;;) {
        const qsizetype found = source.indexOf(pattern, restStart, Qt::CaseSensitive);
        if (found < 0) break;
        result += QStringView(source).mid(restStart, found - restStart);
        result += replacement;
        // An index into source, not result, so a replacement holding the pattern is not searched:
        // "a**b" with "x*" for "*" gives "ax*x*b".
        restStart = found + pattern.size();
    }
    result += QStringView(source).mid(restStart);
    return result;
}

namespace {

bool HasExtension(const QString &name, int format) {
    const QString extension = ExtractFileExt(name);
    switch (format) {
    case kShotJpeg:
        return extension == QLatin1String(".jpg") || extension == QLatin1String(".jpeg");
    case kShotPng:
        return extension == QLatin1String(".png");
    default:
        return extension == QLatin1String(".bmp");
    }
}

QString ExtensionOf(int format) {
    switch (format) {
    case kShotJpeg:
        return QStringLiteral(".jpg");
    case kShotPng:
        return QStringLiteral(".png");
    default:
        return QStringLiteral(".bmp");
    }
}

// The stamp as it can stand in a file name on this system: characters that
// none may hold become "-" (a date separator "/" would make folders).
QString FileNameSafe(QString stamp) {
#ifdef Q_OS_WIN
    const QString forbidden = QStringLiteral("/\\:*?\"<>|");
#else
    const QString forbidden = QStringLiteral("/");
#endif
    for (QChar &c : stamp)
        if (c.isNull() || forbidden.contains(c)) c = u'-';
    return stamp;
}

}  // namespace

namespace {
// The mask with the stamp for "*", or beside the executable under its name.
QString StampedName(const QString &rawStamp, const QString &mask, const QString &executablePath) {
    // Cleaned before it goes in: afterwards its "/" could not be told from the folder separators
    // of the mask.
    const QString stamp = FileNameSafe(rawStamp);
    return mask.contains(u'*') ? ReplaceAllText(mask, QStringLiteral("*"), stamp)
                               : ChangeFileExt(executablePath, QString()) + u'_' + stamp;
}
}  // namespace

QString BuildShotFileName(int format, const QString &rawStamp, const QString &mask,
                          const QString &executablePath) {
    QString name = StampedName(rawStamp, mask, executablePath);
    // A dot inside the stamp counts as an extension too: "cam_12.30" ends in ".30", which fits no
    // format, so a BMP becomes "cam_12.30.bmp".
    if (!HasExtension(name, format)) name += ExtensionOf(format);
    return name;
}

QString BuildRecordingFileName(const QString &rawStamp, const QString &mask, const QString &executablePath) {
    QString name = StampedName(rawStamp, mask, executablePath);
    if (ExtractFileExt(name) != QLatin1String(".mkv")) name += QStringLiteral(".mkv");
    return name;
}

QString NumberedFreePath(const QString &path, QChar separator, const std::function<bool(const QString &)> &taken) {
    if (!taken(path)) return path;
    const QString extension = ExtractFileExt(path);
    // The extension includes its dot: "/d/a.png" splits into "/d/a" and ".png", giving
    // "/d/a-2.png" for separator "-".
    const QString stem = path.left(path.size() - extension.size());
    for (int number = 2;; ++number) {
        const QString candidate = stem + separator + QString::number(number) + extension;
        if (!taken(candidate)) return candidate;
    }
}

QString UniqueShotPath(const QString &path, const QStringList &written) {
    return NumberedFreePath(path, u'-', [&written](const QString &candidate) { return written.contains(candidate); });
}
