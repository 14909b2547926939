#include "snapshots/ShotNames.h"

#include "app/AppPaths.h"
#include "app/ParamAccess.h"
#include "snapshots/DateTimeStamp.h"

#include <QDateTime>

QString ShotFileName(int format) {
    const QString stamp = FormatStamp(GetParamText(18), QDateTime::currentDateTime(), SystemStampLocale());
    return BuildShotFileName(format, stamp, GetParamText(19), OwnFilePath(OwnFile::ShotNameBase));
}
