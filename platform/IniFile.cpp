#include "platform/IniFile.h"

#include "base/KeptBytes.h"
#include "base/LensoraError.h"
#include "base/TextUtil.h"
#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ASCII letters match in either case, nothing else is folded; no copies, as
// a lookup may compare against every line of a large file.
bool SameName(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z') x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z') y += u'a' - u'A';
        if (x != y) return false;
    }
    return true;
}

// The text, and whether it holds kept bytes (base/KeptBytes.h): a file that
// is not UTF-8 throughout is written back as it was read.
std::pair<QString, bool> DecodeText(const QByteArray &utf8) {
    // Every leading mark goes: one left in the first line would be written
    // back at the start of the file, where the next read drops it and finds a
    // different first line.
    QByteArrayView bytes(utf8);
    while (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (!decoder.hasError()) return {std::move(text), false};
    return {DecodeKeepingBytes(bytes), true};
}

// Calls `take(start, end)` for each line of `text`. Lines end with CR LF, LF
// or CR; a final break adds no line.
template <typename Take>
void ForEachLine(const QString &text, Take take) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        take(start, i);
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) take(start, text.size());
}

// The offset of `part`, a slice of `whole`, in `whole`.
qsizetype OffsetIn(const QString &whole, QStringView part) { return part.data() - whole.constData(); }

// When the program started: temporary files older than that are no save in
// progress (of this program or of another one started since).
const QDateTime kProgramStart = QDateTime::currentDateTimeUtc();

// A kill between the naming of a save's temporary file and its rename leaves
// "<name>.XXXXXX" beside the profile; the next save of that profile removes
// those older than the program. Nothing else is touched, and a file that
// cannot be removed stays.
void RemoveLeftovers(const QString &path) {
    const QFileInfo target(path);
    const QRegularExpression temporary(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(target.fileName())));
    const QDir folder = target.absoluteDir();
    const QFileInfoList candidates =
        folder.entryInfoList({target.fileName() + QStringLiteral(".??????")},
                             QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &file : candidates) {
        if (temporary.match(file.fileName()).hasMatch() && file.lastModified().toUTC() < kProgramStart)
            QFile::remove(file.absoluteFilePath());
    }
}

}  // namespace

IniFile IniFile::Parse(const QByteArray &utf8) {
    auto [text, keptBytes] = DecodeText(utf8);
    return FromText(std::move(text), keptBytes);
}

IniFile IniFile::Load(const QString &path) {
    const auto fail = [&path](const QString &reason) {
        throw LensoraError(QStringLiteral("Cannot read \"%1\": %2").arg(path, reason));
    };
    // Not blocking and not yet read: a FIFO would wait in open() for a writer
    // forever, a device (a link to /dev/zero) would never end.
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        fail(file.errorString());
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(info.st_mode)) fail(QStringLiteral("it is not a regular file"));
    const QString tooLarge = QStringLiteral("it is larger than %1 MiB").arg(kMaxLoadBytes >> 20);
    if (info.st_size > kMaxLoadBytes) fail(tooLarge);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Its size and one byte more (read() makes room for all it is asked for),
    // then on in small pieces, bounded again: the file may grow while it is
    // read.
    QByteArray bytes = file.read(info.st_size + 1);
    while (bytes.size() <= kMaxLoadBytes && file.error() == QFileDevice::NoError) {
        const QByteArray more = file.read(std::min<qint64>(64 << 10, kMaxLoadBytes + 1 - bytes.size()));
        if (more.isEmpty()) break;
        bytes += more;
    }
    if (file.error() != QFileDevice::NoError) fail(file.errorString());
    if (bytes.size() > kMaxLoadBytes) fail(tooLarge);
    auto [text, keptBytes] = DecodeText(bytes);
    bytes = QByteArray();   // a large file is not held twice while its lines are found
    return FromText(std::move(text), keptBytes);
}

IniFile IniFile::FromText(QString text, bool keptBytes) {
    IniFile ini;
    ini.source_ = std::move(text);
    ini.keptBytes_ = keptBytes;
    const QString &source = ini.source_;
    size_t count = 0;
    ForEachLine(source, [&count](qsizetype, qsizetype) { ++count; });
    ini.lines_.reserve(count);
    ForEachLine(source, [&ini, &source](qsizetype start, qsizetype end) {
        Line line;
        line.start = start;
        line.length = end - start;
        const QStringView raw = QStringView(source).mid(start, end - start);
        const QStringView trimmed = raw.trimmed();
        const qsizetype eq = raw.indexOf(u'=');
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            const QStringView name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            line.kind = Line::Kind::Section;
            line.nameStart = OffsetIn(source, name);
            line.nameLength = name.size();
        } else if (eq > 0 && !raw.left(eq).trimmed().isEmpty() && !trimmed.startsWith(u';') &&
                   !trimmed.startsWith(u'#')) {
            const QStringView key = raw.left(eq).trimmed();
            line.kind = Line::Kind::Entry;
            line.nameStart = OffsetIn(source, key);
            line.nameLength = key.size();
            line.valueStart = start + eq + 1;
        }
        ini.lines_.push_back(line);
    });
    return ini;
}

QStringView IniFile::Name(const Line &line) const {
    if (line.edit >= 0) return edits_[static_cast<size_t>(line.edit)].name;
    return QStringView(source_).mid(line.nameStart, line.nameLength);
}

QStringView IniFile::ValueText(const Line &line) const {
    if (line.edit >= 0) return edits_[static_cast<size_t>(line.edit)].value;
    return QStringView(source_).mid(line.valueStart, line.start + line.length - line.valueStart);
}

QStringView IniFile::Raw(const Line &line) const { return QStringView(source_).mid(line.start, line.length); }

bool IniFile::IsBlankOther(const Line &line) const {
    if (line.kind != Line::Kind::Other) return false;
    return (line.edit >= 0 ? QStringView(edits_[static_cast<size_t>(line.edit)].name) : Raw(line)).trimmed().isEmpty();
}

QByteArray IniFile::Encode(const QString &text) const { return keptBytes_ ? EncodeKeepingBytes(text) : text.toUtf8(); }

QString IniFile::Shown(QStringView text) const {
    return keptBytes_ ? KeptBytesForDisplay(text.toString()) : text.toString();
}

QByteArray IniFile::Serialize() const {
    // Encoded a piece at a time: a large file is never held as UTF-16 text and
    // as bytes at once.
    constexpr qsizetype kPieceChars = 1 << 20;
    QByteArray bytes;
    bytes.reserve(source_.size() + 2 * static_cast<qsizetype>(lines_.size()) + 64);
    QString piece;
    for (const Line &line : lines_) {
        if (line.edit < 0) {
            piece += Raw(line);
        } else {
            const Edit &edit = edits_[static_cast<size_t>(line.edit)];
            switch (line.kind) {
            case Line::Kind::Section: piece += u'[' + edit.name + u']'; break;
            case Line::Kind::Entry: piece += edit.name + u'=' + edit.value; break;
            case Line::Kind::Other: piece += edit.name; break;
            }
        }
        piece += QStringLiteral("\r\n");
        if (piece.size() >= kPieceChars) {
            bytes += Encode(piece);
            piece.resize(0);
        }
    }
    bytes += Encode(piece);
    return bytes;
}

void IniFile::Save(const QString &path) const {
    WriteFileAtomically(path, Serialize());
    RemoveLeftovers(path);
}

std::optional<std::pair<size_t, size_t>> IniFile::SectionRange(const QString &section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Line::Kind::Section || !SameName(Name(lines_[i]), section)) continue;
        size_t end = i + 1;
        while (end < lines_.size() && lines_[end].kind != Line::Kind::Section) ++end;
        return std::make_pair(i + 1, end);
    }
    return std::nullopt;
}

std::optional<size_t> IniFile::FindEntry(const QString &section, const QString &key) const {
    const auto range = SectionRange(section);
    if (!range) return std::nullopt;
    for (size_t i = range->first; i < range->second; ++i) {
        if (lines_[i].kind == Line::Kind::Entry && SameName(Name(lines_[i]), key)) return i;
    }
    return std::nullopt;
}

std::optional<QString> IniFile::Value(const QString &section, const QString &key) const {
    if (const auto i = FindEntry(section, key)) return Shown(ValueText(lines_[*i]));
    return std::nullopt;
}

QString IniFile::ValueOr(const QString &section, const QString &key, const QString &fallback) const {
    return Value(section, key).value_or(fallback);
}

std::vector<std::optional<QString>> IniFile::Values(const QString &section, const QStringList &keys) const {
    std::vector<std::optional<QString>> values(static_cast<size_t>(keys.size()));
    const auto range = SectionRange(section);
    if (!range || keys.isEmpty()) return values;
    // Where each key is asked for, by its ASCII lower case; a name of another
    // length needs no lower case to be passed over.
    QHash<QString, QList<qsizetype>> wanted;
    QSet<qsizetype> lengths;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        wanted[AsciiLowerCase(keys[k])] << k;
        lengths.insert(keys[k].size());
    }
    for (size_t i = range->first; i < range->second && !wanted.isEmpty(); ++i) {
        if (lines_[i].kind != Line::Kind::Entry || !lengths.contains(Name(lines_[i]).size())) continue;
        const auto found = wanted.constFind(AsciiLowerCase(Name(lines_[i])));
        if (found == wanted.cend()) continue;
        for (const qsizetype k : *found) values[static_cast<size_t>(k)] = Shown(ValueText(lines_[i]));
        wanted.erase(found);   // for a key given twice the first one counts
    }
    return values;
}

void IniFile::AddLine(Line::Kind kind, const QString &name, const QString &value, size_t at) {
    Line line;
    line.kind = kind;
    line.edit = static_cast<int>(edits_.size());
    edits_.push_back(Edit{name, value});
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
}

void IniFile::SetValue(const QString &section, const QString &key, const QString &value) {
    SetValues(section, {{key, value}});
}

void IniFile::SetValues(const QString &section, const std::vector<std::pair<QString, QString>> &entries) {
    if (entries.empty()) return;
    // The line of each key already in the section (the first one counts), by
    // its ASCII lower case; keys added below join it.
    QHash<QString, size_t> existing;
    const auto range = SectionRange(section);
    if (range) {
        QSet<QString> asked;
        QSet<qsizetype> lengths;
        for (const auto &[key, value] : entries) {
            asked.insert(AsciiLowerCase(key));
            lengths.insert(key.size());
        }
        for (size_t i = range->first; i < range->second; ++i) {
            if (lines_[i].kind != Line::Kind::Entry || !lengths.contains(Name(lines_[i]).size())) continue;
            const QString name = AsciiLowerCase(Name(lines_[i]));
            if (asked.contains(name) && !existing.contains(name)) existing.insert(name, i);
        }
    }
    // New keys go after the section's last non-blank line, one after the
    // other; a missing section goes at the end, after one blank line.
    std::vector<std::pair<QString, QString>> added;
    QHash<QString, size_t> addedIndex;
    for (const auto &[key, value] : entries) {
        const QString name = AsciiLowerCase(key);
        if (const auto line = existing.constFind(name); line != existing.cend()) {
            Line &target = lines_[*line];
            if (target.edit < 0) {
                edits_.push_back(Edit{Name(target).toString(), QString()});
                target.edit = static_cast<int>(edits_.size() - 1);
            }
            edits_[static_cast<size_t>(target.edit)].value = value;
        } else if (const auto slot = addedIndex.constFind(name); slot != addedIndex.cend()) {
            added[*slot].second = value;
        } else {
            addedIndex.insert(name, added.size());
            added.emplace_back(key, value);
        }
    }
    if (added.empty()) return;
    size_t at = lines_.size();
    if (range) {
        at = range->second;
        while (at > range->first && IsBlankOther(lines_[at - 1])) --at;
    } else {
        if (!lines_.empty() && !IsBlankOther(lines_.back())) AddLine(Line::Kind::Other, QString(), QString(), lines_.size());
        AddLine(Line::Kind::Section, section, QString(), lines_.size());
        at = lines_.size();
    }
    // Made in place, then inserted at once: one move of the lines after them.
    std::vector<Line> block;
    block.reserve(added.size());
    for (const auto &[key, value] : added) {
        Line line;
        line.kind = Line::Kind::Entry;
        line.edit = static_cast<int>(edits_.size());
        edits_.push_back(Edit{key, value});
        block.push_back(line);
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), block.begin(), block.end());
}

void IniFile::RemoveSection(const QString &section) {
    while (const auto range = SectionRange(section)) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->first - 1),
                     lines_.begin() + static_cast<std::ptrdiff_t>(range->second));
    }
}

bool IniFile::HasSection(const QString &section) const { return SectionRange(section).has_value(); }

QStringList IniFile::Sections() const {
    QStringList names;
    for (const Line &line : lines_)
        if (line.kind == Line::Kind::Section) names << Shown(Name(line));
    return names;
}

QStringList IniFile::Keys(const QString &section) const {
    QStringList keys;
    if (const auto range = SectionRange(section)) {
        for (size_t i = range->first; i < range->second; ++i)
            if (lines_[i].kind == Line::Kind::Entry) keys << Shown(Name(lines_[i]));
    }
    return keys;
}
