#pragma once
// Where the program keeps its own files.
//
// A copy whose folder it may write to (the build tree, an unpacked folder)
// keeps everything beside the executable. An installed copy (/usr/bin) keeps
// the default profile, "-profile=" names and the language dump in the per-user
// configuration folder, and its shots in a folder of its own in the user's
// pictures folder: neither the folder it was started from (the home folder
// for a desktop entry, "/" for a terminal there) nor /usr is a place for them.

#include <QString>
#include <functional>

// The files whose place depends on whether the program's folder is writable.
enum class OwnFile {
    DefaultProfile,   // "Lensora.ini": read at start-up, saved on exit, Reset Profile
    ProfileFolder,    // the folder that "-profile=" names are joined to
    LanguageDump,     // "CurrentLanguage.lng"
    ShotNameBase,     // what a mask without "*" puts before "_" and the stamp
};

// What the decision looks at; the tests fill it in themselves.
struct OwnFileContext {
    QString executablePath;
    std::function<bool(const QString &folder)> folderIsWritable;
    QString configFolder;     // per-user: profiles and the dump
    QString picturesFolder;   // per-user: shots and recordings
};

// This process's context: its executable (or `executablePath` when given),
// ProgramFolderIsWritable, QStandardPaths' AppConfigLocation and "Lensora" in
// its PicturesLocation.
OwnFileContext SystemFileContext(const QString &executablePath = QString());

// Whether the program may keep its files in `folder`: the process may write
// there and the folder is not under /usr, which holds installed files only.
bool ProgramFolderIsWritable(const QString &folder);

// The one place that decides where an own file goes. With a writable program
// folder the answer is the one of a portable copy: the executable's path with
// ".ini", the executable's folder, "CurrentLanguage.lng" in that folder, the
// executable's path itself. Otherwise the same names in the configuration
// folder (the system's pictures folder, XDG_PICTURES_DIR, for ShotNameBase),
// which is made when it does not exist yet, so that the first save or shot
// finds it.
QString OwnFilePath(OwnFile file, const OwnFileContext &context = SystemFileContext());

// The file a "-profile=" value names: the value joined to the profile folder
// with one "/". An absolute value is joined too: "/x.ini" is "<folder>//x.ini".
// Where a shot or recording named `name` (a name from the mask) is written:
// a copy in a writable folder takes it as it is, a relative name relative to
// the current folder; an installed copy takes a relative name from the
// pictures folder, which is made when it does not exist yet.
QString ShotFilePath(const QString &name, const OwnFileContext &context = SystemFileContext());

QString ProfileOptionFileName(const QString &value, const OwnFileContext &context = SystemFileContext());

// The full path of the running executable.
QString ExecutablePath();
// Makes ExecutablePath() give `path` instead (empty: the real one again), so
// that a test keeps the program's own files in a folder of its own.
void SetExecutablePathForTests(const QString &path);
// The default profile file: OwnFilePath(OwnFile::DefaultProfile), "Lensora.ini"
// beside the executable or in the per-user configuration folder.
QString DefaultProfileFileName();
