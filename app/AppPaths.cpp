#include "app/AppPaths.h"

#include "app/TextUtil.h"

#include <QCoreApplication>

QString ExecutablePath() { return QCoreApplication::applicationFilePath(); }

QString DefaultProfileFileName() { return ChangeFileExt(ExecutablePath(), QStringLiteral(".ini")); }
