/*
 * Lets the user pick a code from four combo boxes that list the same codes in the same order, so
 * an entry's number is the code itself. A choice in a list and a captured key both go through
 * SelectCode, which brings the lists to one entry. The button starts a capture by setting
 * waiting_; from then on the event filter swallows the keys until the release of one with a known
 * code ends it. ChooseKeyCode sets the texts and the starting code before the modal run and reads
 * the decimal list after it.
 */
#include "settings/uASCIICodeDialog.h"

#include "app/LensoraApplication.h"
#include "settings/KeyCodeTables.h"
#include "settings/VirtualKeys.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

TfASCIICodeDialog::ModalRunner &Runner() {
    // Empty until SetModalRunner fills it, and shared by all dialogs of this class; empty means
    // exec().
    static TfASCIICodeDialog::ModalRunner runner;
    return runner;
}

QComboBox *CodeList(QWidget *parent, const char *name, QString (*entryText)(int)) {
    auto *list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    list->setMaxVisibleItems(20);
    for (int code = 0; code < kKeyCodeCount; ++code) list->addItem(entryText(code));
    list->setCurrentIndex(0);
    return list;
}

// At (x, 8), `width` wide or as wide as its entries need, ending by `limit`.
void PlaceList(QComboBox *list, int x, int width, int limit) {
    // With x 37, width 43 and limit 92 there is room for 55 pixels: a list that needs 50 gets 50,
    // one that needs 70 gets 55, one that needs 30 keeps 43.
    const int needed = std::min(list->sizeHint().width(), limit - x);
    list->setGeometry(x, 8, std::max(width, needed), list->sizeHint().height());
}

QLabel *Label(QWidget *parent, const char *name, const char *caption, int x, int y) {
    auto *label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

}  // namespace

KeyCodeDialogTexts &SharedKeyCodeDialogTexts() {
    static KeyCodeDialogTexts texts;
    return texts;
}

void TfASCIICodeDialog::SetModalRunner(ModalRunner runner) { Runner() = std::move(runner); }

TfASCIICodeDialog::TfASCIICodeDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fASCIICodeDialog"));
    setWindowTitle(QStringLiteral("Choose ASCII-code"));
    QFont small(QStringLiteral("Tahoma"));
    small.setPixelSize(11);
    setFont(small);
    setFixedSize(523, 94);
    move(415, 232);

    // Design positions; the combo boxes take their natural height. Where the
    // style's drop-down arrow is wider than the design allowed for, the short
    // lists grow into the gap before the next label so their text stays whole.
    lDecCode = Label(this, "lDecCode", "DEC", 9, 12);
    cbDecCode = CodeList(this, "cbDecCode", KeyCodeDecimalText);
    PlaceList(cbDecCode, 37, 43, 96 - 4);
    lHexCode = Label(this, "lHexCode", "HEX", 96, 12);
    cbHexCode = CodeList(this, "cbHexCode", KeyCodeHexText);
    PlaceList(cbHexCode, 124, 40, 176 - 4);
    lCharCode = Label(this, "lCharCode", "CHAR", 176, 12);
    cbCharCode = CodeList(this, "cbCharCode", KeyCodeCharText);
    PlaceList(cbCharCode, 214, 55, 288 - 4);
    lVirtualKeyCode = Label(this, "lVirtualKeyCode", "VK", 288, 12);
    cbVirtualKeyCode = CodeList(this, "cbVirtualKeyCode", VirtualKeyName);
    PlaceList(cbVirtualKeyCode, 307, 207, 307 + 207);

    bChooseKeyBoardButton = new QPushButton(QStringLiteral("Press to choose ASCII-code"), this);
    bChooseKeyBoardButton->setObjectName(QStringLiteral("bChooseKeyBoardButton"));
    bChooseKeyBoardButton->setGeometry(9, 51, 321, 25);
    bbOk = new QPushButton(QStringLiteral("OK"), this);
    bbOk->setObjectName(QStringLiteral("bbOk"));
    bbOk->setGeometry(344, 48, 75, 30);
    bbOk->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("Cancel"), this);   // Escape presses it (QDialog)
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bbCancel->setGeometry(439, 48, 75, 30);

    // activated comes only from the user's choice, not from setCurrentIndex, so the changes
    // SelectCode makes in the other lists do not call the handler again.
    for (QComboBox *list : {cbDecCode, cbHexCode, cbCharCode, cbVirtualKeyCode})
        connect(list, &QComboBox::activated, this, Guarded([this, list] { cbDecCodeChange(list); }));
    connect(bChooseKeyBoardButton, &QPushButton::clicked, this, Guarded(this, &TfASCIICodeDialog::bChooseKeyBoardButtonClick));
    connect(bbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);

    installEventFilter(this);
    // This has to follow the creation of the controls: a widget added later would not be watched,
    // and its keys would escape the capture.
    for (QWidget *child : findChildren<QWidget *>()) child->installEventFilter(this);
}

bool TfASCIICodeDialog::eventFilter(QObject *watched, QEvent *event) {
    // While waiting, every key belongs to the capture: none may also press a
    // button (Space, Enter), cancel (Escape), move the focus (Tab) or fire a
    // shortcut. An accepted shortcut override delivers the key as a key press,
    // which is then dropped here.
    if (!waiting_) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        event->accept();
        return true;
    case QEvent::KeyPress:
        return true;
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The releases that auto-repeat makes while a key is held are skipped. A key without a
        // virtual-key code is swallowed too, but the capture goes on waiting.
        if (!key->isAutoRepeat())
            if (const auto vk = VirtualKeyOfKey(key->key(), key->modifiers(), key->nativeScanCode()))
                RunGuarded([&] { FormKeyUp(*vk, key->modifiers()); });
        return true;
    }
    default:
        // Mouse events pass even while waiting, so the lists, OK and Cancel can still be clicked.
        return QDialog::eventFilter(watched, event);
    }
}

void TfASCIICodeDialog::SelectCode(int code) {
    // This also covers -1, which currentIndex() gives for a list without a selection.
    if (code < 0 || code >= kKeyCodeCount) return;
    for (QComboBox *list : {cbDecCode, cbHexCode, cbCharCode, cbVirtualKeyCode})
        if (list->currentIndex() != code) list->setCurrentIndex(code);
}

void TfASCIICodeDialog::cbDecCodeChange(QComboBox *sender) { SelectCode(sender->currentIndex()); }

void TfASCIICodeDialog::bChooseKeyBoardButtonClick() {
    // A second click would save the waiting text as the caption, and StopWaiting would then put
    // that back instead of the real one.
    if (waiting_) return;
    savedCaption_ = bChooseKeyBoardButton->text();
    bChooseKeyBoardButton->setText(SharedKeyCodeDialogTexts().waiting);
    waiting_ = true;
}

void TfASCIICodeDialog::FormKeyUp(int key, Qt::KeyboardModifiers /*shift*/) {
    if (!waiting_) return;
    SelectCode(key);
    StopWaiting();
}

// Call it only while waiting: savedCaption_ is set by the click that starts the capture.
void TfASCIICodeDialog::StopWaiting() {
    bChooseKeyBoardButton->setText(savedCaption_);
    waiting_ = false;
}

int TfASCIICodeDialog::ChooseKeyCode(int code) {
    const KeyCodeDialogTexts &texts = SharedKeyCodeDialogTexts();
    setWindowTitle(texts.caption);
    bChooseKeyBoardButton->setText(texts.keyButton);
    bbOk->setText(texts.ok);
    bbCancel->setText(texts.cancel);
    SelectCode(code);   // out of range: the lists stay where they are (entry 0)
    waiting_ = false;

    const int outcome = Runner() ? Runner()(*this) : exec();
    // Cancelling gives back even a code outside the lists: 300 on a new dialog returns 300 when
    // cancelled, but 0, the entry still selected, on OK.
    const int result = outcome == QDialog::Accepted ? cbDecCode->currentIndex() : code;
    // OK and Cancel can end the dialog in the middle of a capture, which is closed here so that
    // waiting_ and the caption do not outlast the run.
    if (waiting_) StopWaiting();
    return result;
}

QString TfASCIICodeDialog::ChooseKeyCodeText(const QString &text) {
    return QString::number(ChooseKeyCode(ReadKeyCodeText(text)));
}
