#pragma once
// The about window: product, version, the maker and the update status. Not
// localized: its texts are fixed English texts.

#include "platform/IniPropStorage.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfmAbout : public QWidget {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget *parent = nullptr);

    // ---- Components
    QLabel *Image1 = nullptr;          // the logo
    QLabel *Label1 = nullptr;          // version line
    QLabel *Label2 = nullptr;          // release line
    QLabel *Label3 = nullptr;          // the maker's web address; a click opens it
    QLabel *Label4 = nullptr;          // rights line along the bottom edge
    QPlainTextEdit *Memo1 = nullptr;   // the about text; the user may type into it
    QPushButton *Button1 = nullptr;    // "OK"
    IniPropStorage ips;                // stores nothing; kept so every window has one

    // ---- Handlers
    void FormShow();
    void Button1Click();
    void Label3Click();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Escape hides the window, wherever its focus is; a key that the text and
    // OK leave unused runs the main window's command of that key.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PlaceAnchoredControls();
};

// Sets the window's texts and runs one update check, whose status ends the
// about text. The window itself is not shown.
void FillAboutWindow();
