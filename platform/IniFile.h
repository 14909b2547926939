#pragma once
// The profile INI format, read and written without disturbing what we do not
// own. Decisions the format leaves open, fixed here:
//  - Lines end with CR LF, LF or CR when read; CR LF when written. UTF-8, a
//    leading byte-order mark is dropped. Bytes that are not UTF-8 are written
//    back as they were read; the texts read show each of them as U+FFFD.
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
#include <QStringView>
#include <optional>
#include <utility>
#include <vector>

class IniFile {
public:
    IniFile() = default;

    static IniFile Parse(const QByteArray &utf8);
    // The largest file Load reads, far above any real profile.
    static constexpr qsizetype kMaxLoadBytes = 16 << 20;
    // A missing file reads as an empty INI. A file that exists but cannot be
    // read, is no regular file (a FIFO, a device) or is larger than
    // kMaxLoadBytes raises LensoraError, before anything is read from it.
    static IniFile Load(const QString &path);

    QByteArray Serialize() const;
    // Raises LensoraError naming the file and the reason when the write fails.
    // A save that went through removes what interrupted saves of the same
    // file left beside it (see AtomicFile.h) before the program started.
    void Save(const QString &path) const;

    std::optional<QString> Value(const QString &section, const QString &key) const;
    QString ValueOr(const QString &section, const QString &key, const QString &fallback) const;
    // Value() of each key, found in one pass over the file however many keys
    // are asked for.
    std::vector<std::optional<QString>> Values(const QString &section, const QStringList &keys) const;
    void SetValue(const QString &section, const QString &key, const QString &value);
    // SetValue() of each pair in turn, with the same result, in one pass over
    // the file however many pairs there are.
    void SetValues(const QString &section, const std::vector<std::pair<QString, QString>> &entries);

    // Takes out every section of that name with all its lines; nothing
    // happens when there is none.
    void RemoveSection(const QString &section);

    bool HasSection(const QString &section) const;
    QStringList Sections() const;
    QStringList Keys(const QString &section) const;

private:
    // A line as read is a slice of source_ (the file's decoded text), its name
    // and value slices of that: a file of millions of lines costs no string
    // per line. A line set or added since holds its texts in edits_.
    struct Line {
        enum class Kind : quint8 { Other, Section, Entry };
        Kind kind = Kind::Other;
        int edit = -1;             // index into edits_; -1 for a line as read
        qsizetype start = 0;       // the line in source_
        qsizetype length = 0;
        qsizetype nameStart = 0;   // the section name or the key in source_, blanks trimmed
        qsizetype nameLength = 0;
        qsizetype valueStart = 0;  // Entry: the value runs from here to the line's end
    };
    struct Edit {
        QString name;    // the section name, or the key; the whole text of an Other line
        QString value;   // Entry only
    };

    static IniFile FromText(QString text, bool keptBytes);
    QByteArray Encode(const QString &text) const;
    QString Shown(QStringView text) const;
    QStringView Name(const Line &line) const;
    QStringView ValueText(const Line &line) const;
    QStringView Raw(const Line &line) const;
    bool IsBlankOther(const Line &line) const;
    void AddLine(Line::Kind kind, const QString &name, const QString &value, size_t at);

    // [begin, end) of the lines belonging to a section (after its header), or
    // nullopt when the file has no such section.
    std::optional<std::pair<size_t, size_t>> SectionRange(const QString &section) const;
    std::optional<size_t> FindEntry(const QString &section, const QString &key) const;

    QString source_;
    bool keptBytes_ = false;   // source_ holds bytes that are not UTF-8 (base/KeptBytes.h)
    std::vector<Line> lines_;
    std::vector<Edit> edits_;
};
