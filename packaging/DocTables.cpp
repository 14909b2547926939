// Build-time helper: writes the parameter-row table and the stamp syntax into
// the README (Markdown) and the manual page (roff), between the marker lines
//   <!-- begin generated: NAME -->  ...  <!-- end generated: NAME -->
//   .\" begin generated: NAME       ...  .\" end generated: NAME
// so both documents say the same as the program's own table and formatter:
// the defaults come from ParameterRows, the stamp examples are written by
// FormatStamp itself.
// Usage: DocTables --check|--write <README.md> <Lensora.1>
// --check exits 1, naming the file, when a document differs from what would
// be written.

#include "app/ParameterRowDocs.h"
#include "app/ParameterRows.h"
#include "snapshots/DateTimeStamp.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <cstdio>
#include <functional>

namespace {

// Builds each generated block from static tables, once as Markdown and once as roff, and splices
// it between the marker lines of a document. main hands the README and then the manual page to
// Process, which reads the file, lets Rewrite fill in each entry of kBlocks and compares the
// result with the text it read. The file is written only in write mode and only when something
// differs. A new block needs an entry in kBlocks and marker lines in both documents, since Rewrite
// gives up on a block whose markers it cannot find.
struct StampField {
    const char *field;
    const char *gives;
};

// The field texts bring their own backticks, so the Markdown table takes them without Code(), and
// Roff() turns the same backticks into bold.
constexpr StampField kStampFields[] = {
    {"`Y`, `YY`", "year, two digits"},
    {"`YYY`, `YYYY`", "year, four digits"},
    {"`M`, `MM`", "month, without or with a leading zero; but minutes right after an `H` field (`hh:mm`)"},
    {"`MMM`, `MMMM`", "the locale's short, long month name"},
    {"`D`, `DD`", "day of the month, without or with a leading zero"},
    {"`DDD`, `DDDD`", "the locale's short, long day name"},
    {"`DDDDD`, `DDDDDD`", "the locale's short, long date"},
    {"`H`, `HH`", "hour 0..23 (1..12 when the format holds an AM/PM field)"},
    {"`N`, `NN`", "minutes"},
    {"`S`, `SS`", "seconds"},
    {"`Z`, `ZZZ`", "milliseconds, without leading zeros or in three digits"},
    {"`T`, `TT`", "the locale's short, long time"},
    {"`C`", "the locale's short date, then (unless it is midnight) its long time"},
    {"`AMPM`", "the locale's text for before or after noon"},
    {"`AM/PM`, `A/P`", "`AM` or `PM`, `A` or `P`, in the letter case written"},
    {"`/`, `:`", "the locale's date and time separators (a `/` becomes `-` in a file name)"},
    {"`\"text\"`, `'text'`", "the text between the quotes, as it stands"},
    {"any other character", "itself, the letters a to z in capitals"},
};

// Each is written by FormatStamp at kExampleTime in the C locale.
constexpr const char *kStampExamples[] = {
    "YYYY_MM_DD-HH_NN_SS-ZZZ",
    "yyyy-mm-dd hh.nn.ss",
    "yyyymmdd\"T\"hhmmss",
    "\"cam1\" yy-mm-dd",
    "dd mmm yyyy, dddd",
    "h.nn am/pm",
    "%Y-%m-%d",
};

// Fixed, so that repeated runs give the same text for --check to compare. The month and day below
// ten show leading zeros, the afternoon hour shows the 12-hour form. Both stamp syntax builders
// spell this moment out in a heading, which must change along with it.
QDateTime ExampleTime() { return QDateTime(QDate(2014, 5, 6), QTime(14, 30, 45, 123)); }

// --- Markdown ---------------------------------------------------------------

QString MarkdownCell(const QString &text) {
    // An unescaped `|` would end the table cell, even between backticks.
    QString cell = text;
    return cell.replace(u'|', QStringLiteral("\\|"));
}

QString Code(const QString &text) { return u'`' + text + u'`'; }

QString DefaultText(int row) {
    const QString value = QString::fromUtf8(kParameterRows[row].defaultValue);
    // Rows count from 0 and profile keys from 1: row 18 is ParameterItem19. The `=` in the filter
    // keeps ParameterItem1 from matching ParameterItem18 as well. Without a matching line value(0)
    // is an empty string, and section() keeps everything after the first `=`, so a value may hold
    // that character itself.
    const QString profileValue = DefaultConfigLines().filter(QStringLiteral("ParameterItem%1=").arg(row + 1)).value(0)
                                     .section(u'=', 1);
    QString text = value.isEmpty() ? QStringLiteral("empty") : Code(value);
    if (profileValue != value) text += QStringLiteral(" (%1 in the built-in profile)").arg(Code(profileValue));
    return text;
}

QString MarkdownParameterRows() {
    QStringList lines = {QStringLiteral("| Row | Profile key | Meaning | Default | Values |"),
                         QStringLiteral("|---|---|---|---|---|")};
    for (const ParameterRowDoc &doc : kParameterRowDocs) {
        const int row = doc.row;
        // The numbers go in first and the three texts in one arg() call, so a `%1` inside a text
        // is not taken for a placeholder.
        lines << QStringLiteral("| %1 | `ParameterItem%2` | %3 | %4 | %5 |")
                     .arg(row)
                     .arg(row + 1)
                     .arg(MarkdownCell(QString::fromUtf8(doc.meaning)), MarkdownCell(DefaultText(row)),
                          MarkdownCell(QString::fromUtf8(doc.values)));
    }
    return lines.join(u'\n');
}

QString Stamp(const char *format) {
    // The C locale keeps month and day names independent of the machine that runs the build.
    return FormatStamp(QString::fromUtf8(format), ExampleTime(), StampLocaleFrom(QLocale::c()));
}

QString MarkdownStampSyntax() {
    QStringList lines = {QStringLiteral("| Field | Gives |"), QStringLiteral("|---|---|")};
    for (const StampField &field : kStampFields)
        lines << QStringLiteral("| %1 | %2 |").arg(MarkdownCell(QString::fromUtf8(field.field)),
                                                   MarkdownCell(QString::fromUtf8(field.gives)));
    // The empty line ends the first table; without it the second heading would become further rows
    // of the first.
    lines << QString() << QStringLiteral("| Row 18 | Stamp of 6 May 2014, 14:30:45.123 |")
          << QStringLiteral("|---|---|");
    for (const char *format : kStampExamples)
        lines << QStringLiteral("| %1 | %2 |").arg(MarkdownCell(Code(QString::fromUtf8(format))),
                                                   MarkdownCell(Code(Stamp(format))));
    return lines.join(u'\n');
}

// --- roff -------------------------------------------------------------------

// Plain text for a roff line: backslashes and minus signs escaped, `code` in
// bold, and a line that would start with a control character guarded.
QString Roff(const QString &text) {
    QString out;
    bool code = false;
    // A single pass over the input, so the backslashes of the escapes added here are not escaped
    // again. Backticks switch bold on and off in turn: "`Y`, `YY`" becomes "\fBY\fR, \fBYY\fR".
    // They must come in pairs, or the bold runs on.
    for (const QChar c : text) {
        if (c == u'`') {
            out += code ? QStringLiteral("\\fR") : QStringLiteral("\\fB");
            code = !code;
        } else if (c == u'\\') {
            out += QStringLiteral("\\e");
        } else if (c == u'-') {
            out += QStringLiteral("\\-");
        } else if (c == u'\'') {
            out += QStringLiteral("\\(aq");
        } else if (c == u'"') {
            out += QStringLiteral("\\(dq");
        } else {
            out += c;
        }
    }
    // An apostrophe is a control character at the start of a line too, but it has already become
    // "\(aq" above. Only the start of the whole text is guarded, so the text must be a single
    // line.
    if (out.startsWith(u'.')) out.prepend(QStringLiteral("\\&"));
    return out;
}

QString RoffParameterRows() {
    QStringList lines;
    for (const ParameterRowDoc &doc : kParameterRowDocs) {
        const int row = doc.row;
        // .TP takes the next line as the tag and what follows as its indented text, so row, key
        // and default must stay on one line.
        lines << QStringLiteral(".TP") << QStringLiteral("\\fB%1\\fR (\\fBParameterItem%2\\fR), default %3")
                                              .arg(row)
                                              .arg(row + 1)
                                              .arg(Roff(DefaultText(row)))
              << Roff(QString::fromUtf8(doc.meaning)) + u'.'
              << QStringLiteral("Values: ") + Roff(QString::fromUtf8(doc.values)) + u'.';
    }
    return lines.join(u'\n');
}

QString RoffStampSyntax() {
    QStringList lines;
    for (const StampField &field : kStampFields)
        lines << QStringLiteral(".TP") << Roff(QString::fromUtf8(field.field)) << Roff(QString::fromUtf8(field.gives));
    // .nf keeps the line breaks, giving each example its own line; .fi and .RE below end both
    // settings again, so that the text after the block is not affected.
    lines << QStringLiteral(".PP") << QStringLiteral("Row 18 and the stamp of 6 May 2014, 14:30:45.123:")
          << QStringLiteral(".PP") << QStringLiteral(".RS") << QStringLiteral(".nf");
    for (const char *format : kStampExamples)
        lines << Roff(Code(QString::fromUtf8(format))) + QStringLiteral("\t") + Roff(Stamp(format));
    lines << QStringLiteral(".fi") << QStringLiteral(".RE");
    return lines.join(u'\n');
}

// --- the documents ----------------------------------------------------------

struct Block {
    // Part of the marker lines in both documents: renaming a block means changing its markers
    // there too.
    const char *name;
    // Both builders return their text without a final line break; Rewrite adds it.
    std::function<QString()> markdown;
    std::function<QString()> roff;
};

const Block kBlocks[] = {
    {"parameter rows", MarkdownParameterRows, RoffParameterRows},
    {"stamp syntax", MarkdownStampSyntax, RoffStampSyntax},
};

// `document` with the text between each block's marker lines replaced; an
// empty result names a missing marker in `error`.
QString Rewrite(QString document, const QString &beginPattern, const QString &endPattern,
                QString (*body)(const Block &), QString *error) {
    for (const Block &block : kBlocks) {
        const QString name = QString::fromUtf8(block.name);
        // The line break belongs to the search text, so the marker must be the last thing on its
        // line; even a trailing space makes it count as missing.
        const QString begin = beginPattern.arg(name) + u'\n';
        const QString end = endPattern.arg(name);
        const qsizetype from = document.indexOf(begin);
        // Searched from the begin marker on, so an end marker further up is not paired with it.
        const qsizetype to = from < 0 ? -1 : document.indexOf(end, from);
        if (to < 0) {
            *error = QStringLiteral("no marker lines for \"%1\"").arg(name);
            return QString();
        }
        // Both markers stay for the next run. With `begin` 39 characters long, found at 100, and
        // `end` at 300, the 161 characters from 139 on are replaced. The added break keeps the end
        // marker on a line of its own.
        document.replace(from + begin.size(), to - from - begin.size(), body(block) + u'\n');
    }
    return document;
}

bool Process(const QString &path, bool write, bool roff) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    const QString old = QString::fromUtf8(file.readAll());
    file.close();
    QString error;
    const QString updated =
        roff ? Rewrite(old, QStringLiteral(".\\\" begin generated: %1"), QStringLiteral(".\\\" end generated: %1"),
                       [](const Block &b) { return b.roff(); }, &error)
             : Rewrite(old, QStringLiteral("<!-- begin generated: %1 -->"), QStringLiteral("<!-- end generated: %1 -->"),
                       [](const Block &b) { return b.markdown(); }, &error);
    // A successful result still holds its markers and so cannot be empty. An empty document fails
    // here as well, for want of markers.
    if (updated.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    // Leaves a document that is up to date untouched in write mode too, with its modification
    // time.
    if (updated == old) return true;
    if (!write) {
        std::fprintf(stderr, "%s: the generated tables are out of date; run `cmake --build <build> --target "
                             "lensora_update_docs`\n", qPrintable(path));
        return false;
    }
    // QFile buffers what it is given, so write() can succeed before anything reaches the disk;
    // flush() brings such a failure out here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(updated.toUtf8()) < 0 || !file.flush()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    // A wrong number of arguments leaves the mode empty, so the test below covers it, and argv[2]
    // and argv[3] are read only when they exist.
    const QString mode = argc == 4 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode != u"--check" && mode != u"--write") {
        std::fprintf(stderr, "usage: DocTables --check|--write <README.md> <Lensora.1>\n");
        return 2;
    }
    const bool write = mode == u"--write";
    // Both results are taken before they are combined: a failure in the README does not keep the
    // manual page from being handled and reported in the same run.
    const bool readmeOk = Process(QString::fromLocal8Bit(argv[2]), write, false);
    const bool manOk = Process(QString::fromLocal8Bit(argv[3]), write, true);
    return readmeOk && manOk ? 0 : 1;
}
