#pragma once
// A window's INI property storage: reads and writes a listed set of the
// window's properties under "[TApplication.<window name>]" with keys
// "<window name>_<property>". An empty file name means the default file, which
// the owner names (the program's default profile).

#include "platform/IniFile.h"

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class IniPropStorage {
public:
    // `properties` is a ";"-separated list of Height, Left, Top and Width;
    // `defaultFileName` gives the file used while no file name is set.
    IniPropStorage(QWidget *window, const QString &properties, std::function<QString()> defaultFileName);

    void SetFileName(const QString &fileName) { fileName_ = fileName; }
    const QString &FileName() const { return fileName_; }
    QString EffectiveFileName() const;
    QString Section() const;

    // Runs at the start of every save, before the window's own properties are
    // written; it may add keys of its own to the file.
    std::function<void(IniFile &ini)> onSavingProperties;
    // For keys the owner keeps itself: run at the end of every restore that
    // read the file, and of every save after the window's own properties.
    std::function<void(const IniFile &ini)> onRestoringProperties;
    std::function<void(IniFile &ini)> onSavedProperties;

    // Reads the properties from the file; a missing file or key, or a value
    // that is no integer, leaves the window as it is.
    void Restore();
    // Writes the properties into the file, keeping everything else in it.
    void Save();

private:
    QWidget *window_;
    QStringList properties_;
    QString fileName_;
    std::function<QString()> defaultFileName_;
};
