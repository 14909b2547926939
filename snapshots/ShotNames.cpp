#include "snapshots/ShotNames.h"

#include "app/TextUtil.h"

QString ReplaceAllText(const QString &source, const QString &pattern, const QString &replacement) {
    if (pattern.isEmpty()) return source;
    QString result;
    qsizetype restStart = 0;
    for (;;) {
        const qsizetype found = source.indexOf(pattern, restStart, Qt::CaseSensitive);
        if (found < 0) break;
        result += QStringView(source).mid(restStart, found - restStart);
        result += replacement;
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

}  // namespace

QString BuildShotFileName(int format, const QString &stamp, const QString &mask,
                          const QString &executablePath) {
    QString name = mask.contains(u'*')
                       ? ReplaceAllText(mask, QStringLiteral("*"), stamp)
                       : ChangeFileExt(executablePath, QString()) + u'_' + stamp;
    if (!HasExtension(name, format)) name += ExtensionOf(format);
    return name;
}
