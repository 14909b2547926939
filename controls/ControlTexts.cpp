#include "controls/ControlTexts.h"

#include "base/IntegerSyntax.h"

#include <QStringList>

namespace {

QString TypeWord(CameraControlType type) {
    switch (type) {
    case CameraControlType::Integer: return QStringLiteral("int");
    case CameraControlType::Boolean: return QStringLiteral("bool");
    case CameraControlType::Menu: return QStringLiteral("menu");
    case CameraControlType::Button: return QStringLiteral("button");
    }
    return QString();
}

}  // namespace

QString ControlListLine(const CameraControl &control) {
    QString line = QStringLiteral("%1 %2 min=%3 max=%4 step=%5 default=%6 value=%7")
                       .arg(control.name, TypeWord(control.type))
                       .arg(control.minimum)
                       .arg(control.maximum)
                       .arg(control.step)
                       .arg(control.defaultValue)
                       .arg(control.value);
    QStringList flags;
    if (control.inactive) flags << QStringLiteral("inactive");
    if (control.readOnly) flags << QStringLiteral("read-only");
    if (control.automatic) flags << QStringLiteral("automatic");
    if (control.changesOthers) flags << QStringLiteral("changes-others");
    if (!flags.isEmpty()) line += QStringLiteral(" flags=") + flags.join(u',');
    if (control.type == CameraControlType::Menu) {
        QStringList items;
        for (const CameraMenuItem &item : control.menu) items << QStringLiteral("%1:%2").arg(item.value).arg(item.caption);
        line += QStringLiteral(" menu=") + items.join(u'|');
    }
    return line;
}

std::optional<ControlSetting> ParseControlSetting(const QString &text) {
    const qsizetype equals = text.indexOf(u'=');
    if (equals <= 0) return std::nullopt;
    const QString name = text.left(equals).trimmed().toLower();
    const std::optional<std::int64_t> value = TryStrToInt64(text.mid(equals + 1).trimmed());
    if (name.isEmpty() || !value) return std::nullopt;
    return ControlSetting{name, *value};
}
