#pragma once
// The dialogs behind the settings grid's chooser letters. The window uses
// DialogChoosers; tests put in their own answers.

#include <QColor>
#include <QPointer>
#include <QString>
#include <optional>

class QColorDialog;
class QFontDialog;
class TCalculatorDialog;
class TFormSettings;

// What the "F" and "F2" choosers hand to the font dialog and take back. Size
// and colour are given for "F2" only; without them the dialog keeps its own.
struct FontChoice {
    QString name;
    std::optional<int> size;
    std::optional<QColor> colour;
};

// Each chooser is filled from its argument and, on acceptance, leaves the
// choice there and returns true; false when the user cancels.
class ValueChoosers {
public:
    virtual ~ValueChoosers() = default;
    virtual bool Calculate(double &value) = 0;           // "K"
    virtual bool ChooseColor(QColor &colour) = 0;        // "C"
    virtual bool ChooseFont(FontChoice &font) = 0;       // "F", "F2"
    virtual bool ChooseFolder(QString &path) = 0;        // "D"
    virtual bool ChooseFileToOpen(QString &path) = 0;    // "O"
    virtual bool ChooseFileToSave(QString &path) = 0;    // "S"
    // "A": the key-code chooser on the code read from `text`, the result in
    // decimal (the code read when cancelled). Raises LensoraError for a text
    // that is no integer.
    virtual QString ChooseKeyCodeText(const QString &text) = 0;
};

// The settings window's own dialogs. Each is made at its first use and then
// lives as long as the window, so what the program does not set (a font's
// style) stays as the user left it.
class DialogChoosers : public ValueChoosers {
public:
    // Custom colours ColorA to ColorT of the colour dialog, in order.
    static const QColor kCustomColors[20];

    explicit DialogChoosers(TFormSettings &window);
    ~DialogChoosers() override;

    bool Calculate(double &value) override;
    bool ChooseColor(QColor &colour) override;
    bool ChooseFont(FontChoice &font) override;
    bool ChooseFolder(QString &path) override;
    bool ChooseFileToOpen(QString &path) override;
    bool ChooseFileToSave(QString &path) override;
    QString ChooseKeyCodeText(const QString &text) override;

    TCalculatorDialog *CalculatorDialog1();
    QColorDialog *ColorDialog1();
    QFontDialog *FontDialog1();

private:
    TFormSettings &window_;
    QPointer<TCalculatorDialog> calculator_;
    QPointer<QColorDialog> colorDialog_;
    QPointer<QFontDialog> fontDialog_;
};
