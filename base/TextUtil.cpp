/*
 * Rewrites strings: ASCII case, file extensions and one-argument messages. Both extension
 * functions rely on ExtensionStart, so they agree on where an extension begins.
 */
#include "base/TextUtil.h"

QString AsciiLowerCase(QStringView text) {
    QString result = text.toString();
    for (QChar &c : result) {
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + ('a' - 'A'));
    }
    return result;
}

namespace {
qsizetype ExtensionStart(const QString &path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype slash = path.lastIndexOf(u'/');
    // With neither character both are -1 and so is the result; in "/a.b/c" the dot at 2 lies
    // before the slash at 4, so there is no extension.
    return dot > slash ? dot : -1;
}
}  // namespace

QString ChangeFileExt(const QString &path, const QString &extension) {
    const qsizetype dot = ExtensionStart(path);
    return (dot < 0 ? path : path.left(dot)) + extension;
}

QString ExtractFileExt(const QString &path) {
    const qsizetype dot = ExtensionStart(path);
    return dot < 0 ? QString() : path.mid(dot);
}

QString FormatMessageText(QString format, const QString &argument) {
    QString text;
    text.reserve(format.size() + argument.size());
    bool argumentUsed = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar next = i + 1 < format.size() ? format[i + 1] : QChar();
        if (format[i] == u'%' && next == u'%') {
            text += u'%';
            // Skipping the second "%" keeps it from starting a sequence: "%%s" gives "%s" and
            // leaves the argument unused.
            ++i;
        } else if (format[i] == u'%' && next == u's' && !argumentUsed) {
            text += argument;
            argumentUsed = true;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}
