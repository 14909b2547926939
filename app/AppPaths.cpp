#include "app/AppPaths.h"

#include "base/TextUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &ExecutablePathForTests() {
    static QString path;
    return path;
}
}  // namespace

QString ExecutablePath() {
    return ExecutablePathForTests().isEmpty() ? QCoreApplication::applicationFilePath() : ExecutablePathForTests();
}

void SetExecutablePathForTests(const QString &path) { ExecutablePathForTests() = path; }

QString DefaultProfileFileName() { return OwnFilePath(OwnFile::DefaultProfile); }

bool ProgramFolderIsWritable(const QString &folder) {
    // The superuser may write anywhere, /usr/bin included; an installed copy run
    // by root must still not leave its profile among the installed files.
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (clean == u"/usr" || clean.startsWith(u"/usr/")) return false;
    const QFileInfo info(clean);
    return info.isDir() && info.isWritable();
}

OwnFileContext SystemFileContext(const QString &executablePath) {
    return {executablePath.isEmpty() ? ExecutablePath() : executablePath, ProgramFolderIsWritable,
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
            QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QStringLiteral("/Lensora")};
}

QString OwnFilePath(OwnFile file, const OwnFileContext &context) {
    const QFileInfo executable(context.executablePath);
    const bool portable = context.folderIsWritable(executable.absolutePath());
    // Every name is derived from this one, as the portable names are derived
    // from the executable's path.
    QString base = context.executablePath;
    if (!portable) {
        const QString folder = file == OwnFile::ShotNameBase ? context.picturesFolder : context.configFolder;
        QDir().mkpath(folder);   // a failure shows at the write
        base = folder + u'/' + executable.fileName();
    }
    switch (file) {
    case OwnFile::DefaultProfile:
        return ChangeFileExt(base, QStringLiteral(".ini"));
    case OwnFile::ProfileFolder:
        return QFileInfo(base).absolutePath();
    case OwnFile::LanguageDump:
        return QFileInfo(base).absolutePath() + QStringLiteral("/CurrentLanguage.lng");
    case OwnFile::ShotNameBase:
        break;
    }
    return base;
}

QString ShotFilePath(const QString &name, const OwnFileContext &context) {
    if (QDir::isAbsolutePath(name)) return name;
    if (context.folderIsWritable(QFileInfo(context.executablePath).absolutePath())) return name;
    QDir().mkpath(context.picturesFolder);   // a failure shows at the write
    return context.picturesFolder + u'/' + name;
}

QString ProfileOptionFileName(const QString &value, const OwnFileContext &context) {
    return OwnFilePath(OwnFile::ProfileFolder, context) + u'/' + value;
}
