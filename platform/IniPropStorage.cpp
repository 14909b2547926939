#include "platform/IniPropStorage.h"

#include "base/IntegerSyntax.h"
#include "platform/WindowBounds.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

IniPropStorage::IniPropStorage(QWidget *window, const QString &properties,
                               std::function<QString()> defaultFileName)
    : window_(window),
      properties_(properties.split(u';', Qt::SkipEmptyParts)),
      defaultFileName_(std::move(defaultFileName)) {}

QString IniPropStorage::EffectiveFileName() const {
    return fileName_.isEmpty() ? defaultFileName_() : fileName_;
}

QString IniPropStorage::Section() const {
    return QStringLiteral("TApplication.") + window_->objectName();
}

void IniPropStorage::Restore() {
    if (properties_.isEmpty()) return;
    const QString path = EffectiveFileName();
    if (!QFileInfo(path).isFile()) return;
    const IniFile ini = IniFile::Load(path);
    QRect bounds(window_->pos(), window_->size());
    for (const QString &property : properties_) {
        const auto text = ini.Value(Section(), window_->objectName() + u'_' + property);
        const auto value = text ? TryStrToInt(*text) : std::nullopt;
        if (!value) continue;
        if (property == u"Height") bounds.setHeight(*value);
        else if (property == u"Left") bounds.moveLeft(*value);
        else if (property == u"Top") bounds.moveTop(*value);
        else if (property == u"Width") bounds.setWidth(*value);
    }
    // A size the screens can show, and a title bar the user can reach.
    const QList<QRect> screens = ScreenAreas();
    const QMargins frame = FrameMargins(window_);
    bounds.setSize(ShowableWindowSize(bounds.size(), screens, frame));
    QPoint at = bounds.topLeft();
    if (const int titleBar = TitleBarHeight(window_); titleBar > 0)
        at = TitleBarOnScreen(at, bounds.size().grownBy(frame), titleBar, screens);
    window_->resize(bounds.size());
    MoveFrameTo(window_, at);   // after the resize, which speaks of the client area
    if (onRestoringProperties) onRestoringProperties(ini);
}

void IniPropStorage::Save() {
    if (properties_.isEmpty() && !onSavingProperties && !onSavedProperties) return;  // nothing to store
    const QString path = EffectiveFileName();
    // Read afresh at each save, so keys written by others since the restore survive.
    IniFile ini = IniFile::Load(path);
    if (onSavingProperties) onSavingProperties(ini);
    // A native Wayland client is never told where its window is: what Qt
    // reports there is no position, and the stored one stays.
    const bool placed = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    for (const QString &property : properties_) {
        int value = 0;
        if (property == u"Height") value = window_->height();
        else if (property == u"Left" && placed) value = window_->x();
        else if (property == u"Top" && placed) value = window_->y();
        else if (property == u"Width") value = window_->width();
        else continue;
        ini.SetValue(Section(), window_->objectName() + u'_' + property, QString::number(value));
    }
    if (onSavedProperties) onSavedProperties(ini);
    ini.Save(path);
}
