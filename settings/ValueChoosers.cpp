/*
 * Runs the dialogs behind the settings grid's values. Apart from the key-code chooser, which
 * returns its text, they follow one pattern: fill the dialog from the caller's value, show it
 * modally, and write back only on acceptance, so that a cancel leaves the value as it was. The
 * calculator, colour and font dialogs are made on first use and kept, so a later call finds the
 * state the user left. The folder and file choices keep no dialog here, and the file ones go
 * through the settings window.
 */
#include "settings/ValueChoosers.h"

#include "settings/CalculatorDialog.h"
#include "settings/SettingsMain.h"
#include "settings/uASCIICodeDialog.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

const QColor DialogChoosers::kCustomColors[20] = {
    QColor(0x00, 0x00, 0x00), QColor(0x00, 0x00, 0x80), QColor(0x00, 0x80, 0x00), QColor(0x00, 0x80, 0x80),
    QColor(0x80, 0x00, 0x00), QColor(0x80, 0x00, 0x80), QColor(0x80, 0x80, 0x00), QColor(0x80, 0x80, 0x80),
    QColor(0xC0, 0xC0, 0xC0), QColor(0x00, 0x00, 0xFF), QColor(0x00, 0xFF, 0x00), QColor(0x00, 0xFF, 0xFF),
    QColor(0xFF, 0x00, 0x00), QColor(0xFF, 0x00, 0xFF), QColor(0xFF, 0xFF, 0x00), QColor(0xFF, 0xFF, 0xFF),
    QColor(0xC0, 0xDC, 0xC0), QColor(0xF0, 0xCA, 0xA6), QColor(0xF0, 0xFB, 0xFF), QColor(0xA4, 0xA0, 0xA0),
};

DialogChoosers::DialogChoosers(TFormSettings &window) : window_(window) {}

// The dialogs are also children of the window, which may have destroyed them first. QPointer is
// null then and delete does nothing; plain pointers would be deleted twice.
DialogChoosers::~DialogChoosers() {
    delete calculator_;
    delete colorDialog_;
    delete fontDialog_;
}

TCalculatorDialog *DialogChoosers::CalculatorDialog1() {
    if (!calculator_) calculator_ = new TCalculatorDialog(&window_);
    return calculator_;
}

QColorDialog *DialogChoosers::ColorDialog1() {
    if (!colorDialog_) {
        colorDialog_ = new QColorDialog(Qt::black, &window_);
        colorDialog_->setObjectName(QStringLiteral("ColorDialog1"));
        // Qt's dialog has QColorDialog::customCount() slots (16, like the
        // Windows colour dialog): the first colours of the list fill them.
        const int count = std::min<int>(QColorDialog::customCount(), std::size(kCustomColors));
        // Custom colours are static in QColorDialog and so shared by the whole application.
        // Filling them only when the dialog is made keeps the slots the user has changed since.
        for (int i = 0; i < count; ++i) QColorDialog::setCustomColor(i, kCustomColors[i]);
    }
    return colorDialog_;
}

QFontDialog *DialogChoosers::FontDialog1() {
    if (!fontDialog_) {
        fontDialog_ = new QFontDialog(&window_);
        fontDialog_->setObjectName(QStringLiteral("FontDialog1"));
    }
    return fontDialog_;
}

bool DialogChoosers::Calculate(double &value) {
    TCalculatorDialog *dialog = CalculatorDialog1();
    dialog->SetValue(value);
    if (dialog->exec() != QDialog::Accepted) return false;
    value = dialog->Value();
    return true;
}

bool DialogChoosers::ChooseColor(QColor &colour) {
    QColorDialog *dialog = ColorDialog1();
    dialog->setCurrentColor(colour);
    if (dialog->exec() != QDialog::Accepted) return false;
    colour = dialog->selectedColor();
    return true;
}

bool DialogChoosers::ChooseFont(FontChoice &font) {
    QFontDialog *dialog = FontDialog1();
    // Starting from the dialog's own font keeps the style the last use left, and the size too when
    // the caller gives none.
    QFont current = dialog->currentFont();
    current.setFamily(font.name);
    // QFont takes only point sizes above zero, so 0 or less leaves the dialog's size in place.
    if (font.size && *font.size > 0) current.setPointSize(*font.size);
    dialog->setCurrentFont(current);
    if (dialog->exec() != QDialog::Accepted) return false;
    const QFont chosen = dialog->selectedFont();
    font.name = chosen.family();
    // pointSize() is -1 for a font sized in pixels; the caller's size then stays.
    if (font.size && chosen.pointSize() > 0) font.size = chosen.pointSize();
    // Qt's font dialog has no colour: the colour comes back as it went in.
    return true;
}

bool DialogChoosers::ChooseFolder(QString &path) {
    const QString chosen = QFileDialog::getExistingDirectory(&window_, QString(), path);
    if (chosen.isEmpty()) return false;
    path = chosen;
    return true;
}

bool DialogChoosers::ChooseFileToOpen(QString &path) {
    const QString chosen = window_.ChooseFileToOpen(path);
    if (chosen.isEmpty()) return false;
    path = chosen;
    return true;
}

bool DialogChoosers::ChooseFileToSave(QString &path) {
    const QString chosen = window_.ChooseFileToSave(path);
    if (chosen.isEmpty()) return false;
    path = chosen;
    return true;
}

QString DialogChoosers::ChooseKeyCodeText(const QString &text) {
    // Made anew for each use and released on return. Owned by the settings
    // window, which stays above other windows, so that it shows above it.
    TfASCIICodeDialog dialog(&window_);
    return dialog.ChooseKeyCodeText(text);
}
