#pragma once
// The key-code chooser: a small modal dialog that edits one key or character
// code 0..255, shown as decimal, hexadecimal, character and virtual-key name
// at once, and that can take the code of a key the user presses. The caller
// makes a new dialog for each use and releases it afterwards.

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

// Texts shared by every key-code dialog; the settings grid replaces them from
// the message table before each use.
struct KeyCodeDialogTexts {
    QString caption = QStringLiteral("Choose ASCII-code");
    QString keyButton = QStringLiteral("Press to choose ASCII-code");
    QString ok = QStringLiteral("OK");
    QString cancel = QStringLiteral("Cancel");
    QString waiting = QStringLiteral("Waiting for button to press...");
};
KeyCodeDialogTexts &SharedKeyCodeDialogTexts();

class TfASCIICodeDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfASCIICodeDialog(QWidget *parent = nullptr);

    QLabel *lDecCode = nullptr;
    QComboBox *cbDecCode = nullptr;
    QLabel *lHexCode = nullptr;
    QComboBox *cbHexCode = nullptr;
    QLabel *lCharCode = nullptr;
    QComboBox *cbCharCode = nullptr;
    QLabel *lVirtualKeyCode = nullptr;
    QComboBox *cbVirtualKeyCode = nullptr;
    QPushButton *bChooseKeyBoardButton = nullptr;
    QPushButton *bbOk = nullptr;
    QPushButton *bbCancel = nullptr;

    // Change handler of all four lists: the picked entry number in all four.
    void cbDecCodeChange(QComboBox *sender);
    // Starts waiting for a key; a click while waiting does nothing.
    void bChooseKeyBoardButtonClick();
    // A released key, as a Windows virtual-key code: taken while waiting.
    void FormKeyUp(int key, Qt::KeyboardModifiers shift);

    // Shows the dialog modally on `code`; the selected entry on OK, `code`
    // itself otherwise.
    int ChooseKeyCode(int code);
    // Reads the code from `text` (ReadKeyCodeText), runs ChooseKeyCode and
    // gives the result in decimal. Raises LensoraError for a text that is no
    // integer, without showing the dialog.
    QString ChooseKeyCodeText(const QString &text);

    // Selects `code` in the four lists (in the order dec, hex, char, VK),
    // touching only lists whose selection differs.
    void SelectCode(int code);
    bool Waiting() const { return waiting_; }

    // Runs the modal loop in place of exec() (tests); it returns the dialog's
    // result. An empty function restores exec().
    using ModalRunner = std::function<int(TfASCIICodeDialog &)>;
    static void SetModalRunner(ModalRunner runner);

protected:
    // The dialog sees every key before its controls do.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void StopWaiting();

    bool waiting_ = false;
    QString savedCaption_;
};
