/*
 * Feeds the settings, the clock and the disk into the name builders of ShotNames.cpp, which take
 * all of these as arguments.
 */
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
    // Asks the disk, so files of earlier runs count too; UniqueShotPath knows just the list it is
    // given.
    return NumberedFreePath(path, u'_', [](const QString &candidate) { return QFileInfo::exists(candidate); });
}
