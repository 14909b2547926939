#include "snapshots/ShotNames.h"

#include "app/AppPaths.h"
#include "app/ParamAccess.h"
#include "snapshots/DateTimeStamp.h"

#include <QDateTime>
#include <QFileInfo>

namespace {
QString StampNow() {
    return FormatStamp(GetParamText(Row::DateTimeFormat), QDateTime::currentDateTime(), SystemStampLocale());
}
}  // namespace

QString ShotFileName(int format) {
    return ShotFilePath(
        BuildShotFileName(format, StampNow(), GetParamText(Row::FileMask), OwnFilePath(OwnFile::ShotNameBase)));
}

QString RecordingFileName() {
    return ShotFilePath(
        BuildRecordingFileName(StampNow(), GetParamText(Row::FileMask), OwnFilePath(OwnFile::ShotNameBase)));
}

QString UnusedFileName(const QString &path) {
    if (!QFileInfo::exists(path)) return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString base = path.left(path.size() - suffix.size());
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffix);
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}
