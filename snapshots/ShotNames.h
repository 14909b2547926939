#pragma once
// Names of shot files: the stamp put into the file mask, and the extension of
// the chosen file format.

#include <QString>
#include <QStringList>

#include <functional>

// Shot file formats as row 14 gives them; WriteShot passes anything outside
// 0..2 as kShotBmp.
inline constexpr int kShotBmp = 0;
inline constexpr int kShotJpeg = 1;
inline constexpr int kShotPng = 2;

// `source` with every occurrence of `pattern` (exact, letter case included)
// replaced by `replacement`, scanning left to right without rescanning what was
// put in. An empty pattern is never found: the result is the source.
QString ReplaceAllText(const QString &source, const QString &pattern, const QString &replacement);

// The name of a shot file, without touching the settings or the clock:
// - characters of the stamp that no file name may hold ("/" and NUL; on
//   Windows also \ : * ? " < > |) are written as "-"; the mask is used as given;
// - a mask holding "*" has every "*" replaced by the stamp;
// - otherwise the name is `executablePath` without its extension, "_" and the
//   stamp (the shot goes beside the executable and bears its name);
// - then the format's extension is appended unless the name already ends in it,
//   compared with letter case: ".bmp" for 0, ".jpg" for 1 (".jpeg" is kept as
//   well), ".png" for 2; a format outside 0..2 counts as 0.
// A relative name stays relative (to the process's current directory).
QString BuildShotFileName(int format, const QString &stamp, const QString &mask,
                          const QString &executablePath);

// The name of a recording, as a shot's but with the extension ".mkv"
// (appended unless the name ends in it): a mask "shot_*.jpg" gives
// "shot_<stamp>.jpg.mkv".
QString BuildRecordingFileName(const QString &stamp, const QString &mask, const QString &executablePath);

// `path` when no file of this run has it yet; otherwise the first of
// "<stem>-2<ext>", "<stem>-3<ext>", ... that none has, the number going before
// the extension (the part from the last "." after the last "/"; a name without
// one gets the number at its end). `written` holds the run's paths as given.
QString UniqueShotPath(const QString &path, const QStringList &written);

// `path` when `taken` says it is free; otherwise the first of
// "<stem><separator>2<ext>", "<stem><separator>3<ext>", ... that is, the
// extension taken as UniqueShotPath takes it.
QString NumberedFreePath(const QString &path, QChar separator, const std::function<bool(const QString &)> &taken);

// The name for a shot written now in `format` (0 BMP, 1 JPEG, 2 PNG): the stamp
// is FormatStamp of row 18 with the current local time and the system locale,
// the mask is row 19, both read at this moment. Raises LensoraError for a
// date-time format that cannot be written. Needs the settings window (defined
// with the window sources); WriteShot calls it once per written shot.
QString ShotFileName(int format);

// The name for a recording started now, from row 18 and row 19 as for a shot.
QString RecordingFileName();

// `path` when no file has it, else the first of "<base>_2<ext>",
// "<base>_3<ext>", ... that no file has: a recording that starts again by
// itself never replaces the one before it.
QString UnusedFileName(const QString &path);
