#include "about/fAbout.h"

#include "app/AppWindows.h"

TfmAbout::TfmAbout(QWidget *parent) : QWidget(parent), ips(this, QString()) {
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("About"));
    resize(320, 365);
}

void FillAboutWindow() {
    fmAbout->setWindowTitle(QStringLiteral("Lensora About"));
}
