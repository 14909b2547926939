#include "platform/IniFile.h"

#include "app/LensoraError.h"
#include "app/TextUtil.h"
#include "platform/AtomicFile.h"

#include <QFile>

namespace {

bool SameName(const QString &a, const QString &b) {
    return a.size() == b.size() && AsciiLowerCase(a) == AsciiLowerCase(b);
}

bool IsBlank(const QString &line) { return line.trimmed().isEmpty(); }

QStringList SplitLines(const QString &text) {
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines << current;
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) lines << current;  // a final break adds no line
    return lines;
}

}  // namespace

IniFile IniFile::Parse(const QByteArray &utf8) {
    // Every leading mark goes: one left in the first line would be written
    // back at the start of the file, where the next read drops it and finds a
    // different first line.
    QByteArrayView bytes(utf8);
    while (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    IniFile ini;
    for (const QString &raw : SplitLines(QString::fromUtf8(bytes))) {
        Line line;
        line.raw = raw;
        line.changed = false;
        const QString trimmed = raw.trimmed();
        const qsizetype eq = raw.indexOf(u'=');
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            line.kind = Line::Kind::Section;
            line.text = trimmed.mid(1, trimmed.size() - 2).trimmed();
        } else if (eq > 0 && !raw.left(eq).trimmed().isEmpty() && !trimmed.startsWith(u';') &&
                   !trimmed.startsWith(u'#')) {
            line.kind = Line::Kind::Entry;
            line.text = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1);
        } else {
            line.text = raw;
        }
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

IniFile IniFile::Load(const QString &path) {
    QFile file(path);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly))
        throw LensoraError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw LensoraError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    return Parse(bytes);
}

QByteArray IniFile::Serialize() const {
    QString text;
    for (const Line &line : lines_) {
        if (!line.changed) {
            text += line.raw + QStringLiteral("\r\n");
            continue;
        }
        switch (line.kind) {
        case Line::Kind::Section: text += u'[' + line.text + u']'; break;
        case Line::Kind::Entry: text += line.text + u'=' + line.value; break;
        case Line::Kind::Other: text += line.text; break;
        }
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

void IniFile::Save(const QString &path) const { WriteFileAtomically(path, Serialize()); }

std::optional<std::pair<size_t, size_t>> IniFile::SectionRange(const QString &section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Line::Kind::Section || !SameName(lines_[i].text, section)) continue;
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
        if (lines_[i].kind == Line::Kind::Entry && SameName(lines_[i].text, key)) return i;
    }
    return std::nullopt;
}

std::optional<QString> IniFile::Value(const QString &section, const QString &key) const {
    if (const auto i = FindEntry(section, key)) return lines_[*i].value;
    return std::nullopt;
}

QString IniFile::ValueOr(const QString &section, const QString &key, const QString &fallback) const {
    return Value(section, key).value_or(fallback);
}

void IniFile::SetValue(const QString &section, const QString &key, const QString &value) {
    if (const auto i = FindEntry(section, key)) {
        lines_[*i].value = value;
        lines_[*i].changed = true;
        return;
    }
    Line entry{Line::Kind::Entry, key, value, {}, true};
    if (const auto range = SectionRange(section)) {
        size_t at = range->second;
        while (at > range->first && lines_[at - 1].kind == Line::Kind::Other && IsBlank(lines_[at - 1].text))
            --at;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
        return;
    }
    if (!lines_.empty() && !(lines_.back().kind == Line::Kind::Other && IsBlank(lines_.back().text)))
        lines_.push_back(Line{});
    lines_.push_back(Line{Line::Kind::Section, section, {}, {}, true});
    lines_.push_back(std::move(entry));
}

bool IniFile::HasSection(const QString &section) const { return SectionRange(section).has_value(); }

QStringList IniFile::Sections() const {
    QStringList names;
    for (const Line &line : lines_)
        if (line.kind == Line::Kind::Section) names << line.text;
    return names;
}

QStringList IniFile::Keys(const QString &section) const {
    QStringList keys;
    if (const auto range = SectionRange(section)) {
        for (size_t i = range->first; i < range->second; ++i)
            if (lines_[i].kind == Line::Kind::Entry) keys << lines_[i].text;
    }
    return keys;
}
