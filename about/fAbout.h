#pragma once
// The about window: product, version, the maker and the update status.

#include "platform/IniPropStorage.h"

#include <QWidget>

class TfmAbout : public QWidget {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget *parent = nullptr);

    IniPropStorage ips;   // stores nothing; kept so every window has one
};

// Fills the about window's texts and runs one update check.
void FillAboutWindow();
