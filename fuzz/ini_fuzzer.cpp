// The INI reader and writer: what is read, written and read again keeps its
// sections, keys and values; a second write changes nothing; a value set is
// read back exactly.

#include "FuzzSupport.h"

#include "platform/IniFile.h"

namespace {

struct Content {
    QStringList sections;
    QList<QStringList> keys;     // per section name, as Keys() gives them
    QList<QStringList> values;   // Value() of each of those keys
};

Content ContentOf(const IniFile &ini) {
    Content content;
    content.sections = ini.Sections();
    for (const QString &section : content.sections) {
        const QStringList keys = ini.Keys(section);
        QStringList values;
        for (const QString &key : keys) values << ini.Value(section, key).value_or(QStringLiteral("<none>"));
        content.keys << keys;
        content.values << values;
    }
    return content;
}

bool operator==(const Content &a, const Content &b) {
    return a.sections == b.sections && a.keys == b.keys && a.values == b.values;
}

std::string Show(const QByteArray &bytes) { return bytes.toHex().toStdString(); }

// A section and key the program itself would write; the value is free text
// of one line.
const QString kSections[] = {QStringLiteral("TApplication.FormSettings"), QStringLiteral("TApplication.fMain"),
                             QStringLiteral("New")};
const QString kKeys[] = {QStringLiteral("ParameterCount"), QStringLiteral("ParameterItem1"),
                         QStringLiteral("fMain_Width"), QStringLiteral("SE")};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = fuzz::Bytes(data, size);
    const IniFile first = IniFile::Parse(bytes);
    const QByteArray written = first.Serialize();
    const IniFile second = IniFile::Parse(written);
    FUZZ_CHECK(ContentOf(first) == ContentOf(second), Show(bytes));
    FUZZ_CHECK(second.Serialize() == written, Show(bytes));

    // A value set is read back after a write, and nothing else changes.
    IniFile changed = first;
    const QString value = QString::fromUtf8(bytes.left(bytes.indexOf('\n'))).remove(u'\r');
    const QString &section = kSections[size % std::size(kSections)];
    const QString &key = kKeys[(size / 3) % std::size(kKeys)];
    changed.SetValue(section, key, value);
    const IniFile reread = IniFile::Parse(changed.Serialize());
    FUZZ_CHECK(reread.Value(section, key) == value, Show(bytes));
    for (const QString &other : first.Sections()) {
        for (const QString &otherKey : first.Keys(other)) {
            if (other.compare(section, Qt::CaseInsensitive) == 0 && otherKey.compare(key, Qt::CaseInsensitive) == 0)
                continue;
            FUZZ_CHECK(reread.Value(other, otherKey) == first.Value(other, otherKey), Show(bytes));
        }
    }
    return 0;
}
