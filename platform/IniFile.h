#pragma once
// The profile INI format, read and written without disturbing what we do not
// own. Decisions the format leaves open, fixed here:
//  - Lines end with CR LF, LF or CR when read; CR LF when written. UTF-8, a
//    leading byte-order mark is dropped.
//  - "[name]" starts a section; section names and keys match ASCII
//    case-insensitively. Blanks around a key and around a section name are
//    ignored; a value is everything after the first "=", kept exactly as it
//    stands (no trimming, no quote removal), so values round-trip.
//  - Lines that are neither headers nor "key=value" (comments, junk) and
//    unknown keys and sections stay where they are, byte for byte.
//  - For a key given twice in a section the first one counts.
//  - A new key goes after the last non-blank line of its section; a new
//    section goes at the end, after one blank line.
//  - Saving writes a temporary file in the same folder and renames it over the
//    target, so a failed save leaves the old file whole.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class IniFile {
public:
    IniFile() = default;

    static IniFile Parse(const QByteArray &utf8);
    // A missing file reads as an empty INI; a file that exists but cannot be
    // read raises LensoraError.
    static IniFile Load(const QString &path);

    QByteArray Serialize() const;
    // Raises LensoraError naming the file and the reason when the write fails.
    void Save(const QString &path) const;

    std::optional<QString> Value(const QString &section, const QString &key) const;
    QString ValueOr(const QString &section, const QString &key, const QString &fallback) const;
    void SetValue(const QString &section, const QString &key, const QString &value);

    bool HasSection(const QString &section) const;
    QStringList Sections() const;
    QStringList Keys(const QString &section) const;

private:
    struct Line {
        enum class Kind { Other, Section, Entry };
        Kind kind = Kind::Other;
        QString text;    // the whole line for Other; the name for Section; the key for Entry
        QString value;   // Entry only
        QString raw;     // the line as read; written back unless the value changed
        bool changed = true;
    };

    // [begin, end) of the lines belonging to a section (after its header), or
    // nullopt when the file has no such section.
    std::optional<std::pair<size_t, size_t>> SectionRange(const QString &section) const;
    std::optional<size_t> FindEntry(const QString &section, const QString &key) const;

    std::vector<Line> lines_;
};
