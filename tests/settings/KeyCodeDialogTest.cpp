/*
 * Checks the dialog in which a key code is picked from four parallel lists or captured from the
 * keyboard. A text is parsed to a number, the lists open on its entry, a function answers the
 * modal run instead of a user, and the resulting code comes back as decimal text. Choose in the
 * fixture wraps this path and records what the lists showed at opening. Key events are sent
 * straight to the widgets, so no real keyboard is involved. The modal runner and the shared texts
 * are process-wide, and the fixture resets them around a test.
 */
#include "QStringPrinter.h"
#include "base/LensoraError.h"
#include "settings/uASCIICodeDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// One entry as the four lists show it. Comparing whole entries catches a list that has fallen out
// of step with the others.
struct Lists {
    QString dec, hex, character, vk;
    bool operator==(const Lists &) const = default;
};

Lists Shown(const TfASCIICodeDialog &d) {
    return {d.cbDecCode->currentText(), d.cbHexCode->currentText(), d.cbCharCode->currentText(),
            d.cbVirtualKeyCode->currentText()};
}

// Lets a failed EXPECT_EQ print an entry readably, such as 065/41/A/VK_A. It must stay in the
// namespace of Lists for GoogleTest to find it.
std::ostream &operator<<(std::ostream &out, const Lists &l) {
    return out << l.dec.toStdString() << "/" << l.hex.toStdString() << "/" << l.character.toStdString() << "/"
               << l.vk.toStdString();
}

// Sends a full key stroke synchronously to one widget, without regard to focus. These events carry
// no scan code, so the dialog can go only by the Qt key and the modifiers.
void ReleaseKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(target, &release);
}

// Each test answers the dialog's modal loop itself and starts from the
// unit's own shared texts.
class KeyCodeDialog : public testing::Test {
protected:
    void SetUp() override { SharedKeyCodeDialogTexts() = KeyCodeDialogTexts{}; }
    void TearDown() override {
        TfASCIICodeDialog::SetModalRunner({});
        SharedKeyCodeDialogTexts() = KeyCodeDialogTexts{};
    }
    // Runs ChooseKeyCodeText on a new dialog; `answer` plays the user and
    // returns how the dialog closes.
    QString Choose(const QString &text, std::function<int(TfASCIICodeDialog &)> answer) {
        int shown = 0;
        TfASCIICodeDialog::SetModalRunner([&](TfASCIICodeDialog &d) {
            ++shown;
            // Taken before the answer runs, because the answer may change the lists.
            opened = Shown(d);
            return answer(d);
        });
        TfASCIICodeDialog dialog;
        const QString result = dialog.ChooseKeyCodeText(text);
        timesShown = shown;
        return result;
    }
    Lists opened;
    int timesShown = 0;
};

TEST_F(KeyCodeDialog, LayoutOfTheDesign) {
    TfASCIICodeDialog d;
    EXPECT_EQ(d.size(), QSize(523, 94));
    // Equal limits keep the user from resizing the dialog.
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    for (QComboBox *list : {d.cbDecCode, d.cbHexCode, d.cbCharCode, d.cbVirtualKeyCode}) {
        // One entry per code from 0 to 255, so a list index is the code itself, which later tests
        // rely on.
        EXPECT_EQ(list->count(), 256) << list->objectName().toStdString();
        EXPECT_FALSE(list->isEditable()) << list->objectName().toStdString();
        EXPECT_EQ(list->currentIndex(), 0);
    }
    EXPECT_EQ(d.cbDecCode->geometry().topLeft(), QPoint(37, 8));
    EXPECT_LE(d.cbDecCode->geometry().right(), 96);   // clear of the next label
    EXPECT_EQ(d.cbVirtualKeyCode->geometry().width(), 207);
    EXPECT_EQ(d.bChooseKeyBoardButton->geometry(), QRect(9, 51, 321, 25));
    EXPECT_EQ(d.bbOk->geometry(), QRect(344, 48, 75, 30));
    EXPECT_EQ(d.bbCancel->geometry(), QRect(439, 48, 75, 30));
    EXPECT_EQ(d.lDecCode->text(), QStringLiteral("DEC"));
    EXPECT_EQ(d.lHexCode->text(), QStringLiteral("HEX"));
    EXPECT_EQ(d.lCharCode->text(), QStringLiteral("CHAR"));
    EXPECT_EQ(d.lVirtualKeyCode->text(), QStringLiteral("VK"));
    EXPECT_TRUE(d.bbOk->isDefault());
}

TEST_F(KeyCodeDialog, ChooseKeyCodeTextCases) {
    const auto ok = [](TfASCIICodeDialog &) { return int(QDialog::Accepted); };
    const auto cancel = [](TfASCIICodeDialog &) { return int(QDialog::Rejected); };
    const Lists entry65{"065", "41", "A", "VK_A"};
    const Lists entry0{"000", "00", "NUL", "n/a"};
    struct Case {
        const char *text;
        bool accept;
        const char *result;
        Lists opensOn;
    };
    // The prefixes x, h, # and $ mark hexadecimal: #10 is 16. Numbers outside 0 to 255 open on
    // entry 0, and then the button decides: OK returns the shown 0, while Cancel returns the
    // number as given. U+044F in the last row is the character that Windows-1251 has at 255.
    const Case cases[] = {
        {"65", true, "65", entry65},
        {"x41", false, "65", entry65},   // rewritten in decimal even on Cancel
        {"h41", true, "65", entry65},
        {"#10", true, "16", {"016", "10", "DLE", "VK_SHIFT"}},
        {"300", true, "0", entry0},
        {"300", false, "300", entry0},
        {"-1", true, "0", entry0},
        {"-1", false, "-1", entry0},
        {"$FF", true, "255", {"255", "FF", QString(QChar(0x044F)), "n/a"}},
    };
    for (const Case &c : cases) {
        // The two lambdas have different types, so one is wrapped in std::function to give the
        // conditional a common type.
        const QString result = Choose(QString::fromLatin1(c.text), c.accept ? std::function<int(TfASCIICodeDialog &)>(ok)
                                                                             : cancel);
        EXPECT_EQ(result, QLatin1String(c.result)) << c.text << (c.accept ? " OK" : " Cancel");
        EXPECT_EQ(opened, c.opensOn) << c.text;
        EXPECT_EQ(timesShown, 1) << c.text;
    }
}

TEST_F(KeyCodeDialog, TextThatIsNoIntegerShowsNothing) {
    const char *const texts[] = {"xZZ", "", "abc"};
    for (const char *text : texts) {
        timesShown = 0;
        // The error is raised while the text is parsed, ahead of the modal run, and leaves
        // ChooseKeyCodeText for the caller to handle.
        EXPECT_THROW(Choose(QString::fromLatin1(text), [](TfASCIICodeDialog &) { return int(QDialog::Accepted); }),
                     LensoraError)
            << text;
        EXPECT_EQ(timesShown, 0) << text;
    }
    try {
        TfASCIICodeDialog d;
        d.ChooseKeyCodeText(QStringLiteral("xZZ"));
        FAIL();
    } catch (const LensoraError &e) {
        // The message quotes the text after its x has become $, the form in which it is parsed.
        EXPECT_EQ(e.text(), QStringLiteral("\"$ZZ\" is an invalid integer"));
    }
}

TEST_F(KeyCodeDialog, PickingInOneListSelectsTheSameEntryInAll) {
    const QString result = Choose(QStringLiteral("65"), [](TfASCIICodeDialog &d) {
        const int vkReturn = d.cbVirtualKeyCode->findText(QStringLiteral("VK_RETURN"));
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the test
        // sends it by hand; the other three lists follow that signal.
        d.cbVirtualKeyCode->setCurrentIndex(vkReturn);   // what the list does on a pick ...
        emit d.cbVirtualKeyCode->activated(vkReturn);    // ... and tells
        // The lists are matched by index and not by text: VK_RETURN sits at 13, which is 0D and CR
        // in its neighbours.
        EXPECT_EQ(Shown(d), (Lists{"013", "0D", "CR", "VK_RETURN"}));
        d.cbHexCode->setCurrentIndex(0x20);
        emit d.cbHexCode->activated(0x20);
        EXPECT_EQ(Shown(d), (Lists{"032", "20", "SP", "VK_SPACE"}));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(result, QStringLiteral("32"));
}

TEST_F(KeyCodeDialog, KeyReleasedWhileWaitingIsTaken) {
    // Set before Choose, because the dialog is created inside it and takes its captions from the
    // shared texts.
    SharedKeyCodeDialogTexts().keyButton = QStringLiteral("Press to choose the Key-Code");
    SharedKeyCodeDialogTexts().waiting = QStringLiteral("Waiting for button to be pressed...");
    const QString result = Choose(QStringLiteral("65"), [](TfASCIICodeDialog &d) {
        ReleaseKey(d.cbDecCode, Qt::Key_F2);   // not waiting: ignored
        EXPECT_EQ(d.cbDecCode->currentIndex(), 65);

        d.bChooseKeyBoardButton->click();
        EXPECT_TRUE(d.Waiting());
        EXPECT_EQ(d.bChooseKeyBoardButton->text(), QStringLiteral("Waiting for button to be pressed..."));
        d.bChooseKeyBoardButton->click();   // a second click changes nothing
        EXPECT_EQ(d.bChooseKeyBoardButton->text(), QStringLiteral("Waiting for button to be pressed..."));

        // F1 is code 112, which is hexadecimal 70 and the letter p. The release goes to a list and
        // not to the button that started the wait.
        ReleaseKey(d.cbVirtualKeyCode, Qt::Key_F1);   // over any control
        EXPECT_EQ(Shown(d), (Lists{"112", "70", "p", "VK_F1"}));
        EXPECT_FALSE(d.Waiting());
        EXPECT_EQ(d.bChooseKeyBoardButton->text(), QStringLiteral("Press to choose the Key-Code"));

        // One captured key ends the waiting, so a second capture needs a new click.
        d.bChooseKeyBoardButton->click();
        // Qt reports the same Key_5 for the digit row and the keypad; the modifier leads to
        // VK_NUMPAD5, 101. This time the dialog itself receives the event.
        ReleaseKey(&d, Qt::Key_5, Qt::KeypadModifier);
        EXPECT_EQ(d.cbVirtualKeyCode->currentText(), QStringLiteral("VK_NUMPAD5"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(result, QStringLiteral("101"));
}

TEST_F(KeyCodeDialog, ACapturedKeyActsOnNoControl) {
    struct Case {
        const char *name;
        int key;
        const char *text;
        bool focusOnList;   // else the key button keeps the focus its click gave it
        int code;
    };
    // These keys have a meaning of their own in a dialog: Space and Enter press buttons, Escape
    // closes and Tab moves the focus. While the dialog waits they must only be recorded.
    const Case cases[] = {
        {"Space", Qt::Key_Space, " ", false, 32},       {"Enter", Qt::Key_Return, "\r", false, 13},
        {"Enter over a list", Qt::Key_Return, "\r", true, 13},
        {"Escape over a list", Qt::Key_Escape, "\x1b", true, 27}, {"Tab", Qt::Key_Tab, "\t", false, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool stillOpen = false;
        bool waiting = true;
        QString caption;
        const QString result = Choose(QStringLiteral("65"), [&](TfASCIICodeDialog &d) {
            // The runner stands in for the modal loop, so the dialog must be shown by hand for
            // isVisible to reveal whether a key closed it.
            d.show();
            d.bChooseKeyBoardButton->click();
            QWidget *target = c.focusOnList ? static_cast<QWidget *>(d.cbHexCode) : d.bChooseKeyBoardButton;
            // Press and release must both be swallowed: QDialog reacts to Enter and Escape on the
            // press, whereas a button clicks on the release of Space.
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
            QCoreApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
            QCoreApplication::sendEvent(target, &release);
            // Copied out now, because the dialog is destroyed when Choose returns.
            stillOpen = d.isVisible();
            waiting = d.Waiting();
            caption = d.bChooseKeyBoardButton->text();
            return int(QDialog::Accepted);
        });
        EXPECT_TRUE(stillOpen);
        // Had the key also clicked the button after being captured, the dialog would be waiting
        // again under the other caption.
        EXPECT_FALSE(waiting);
        EXPECT_EQ(caption, QStringLiteral("Press to choose ASCII-code"));
        EXPECT_EQ(result, QString::number(c.code));
    }
}

// Key releases as the X11 platform reports them: the layout's key and text,
// and the key's place as an XKB keycode.
TEST_F(KeyCodeDialog, LettersAndDigitsAreNamedByTheirPlaceOnAnyLayout) {
    struct Case {
        const char *name;
        int key;
        const char *text;   // UTF-8
        // A 0 means that the place is unknown, and then the Qt key decides.
        quint32 scanCode;
        int code;
    };
    // The place wins over the character: key 38 gives A whether the layout has a Cyrillic letter
    // or Q there. Place 47 likewise gives 186 for the Russian letter and the French M alike.
    const Case cases[] = {
        {"Russian, the A key", 0x0424, "\xd1\x84", 38, 'A'},
        {"Russian, the Z key", 0x042F, "\xd1\x8f", 52, 'Z'},
        {"Russian, the 1 key", Qt::Key_1, "1", 10, '1'},
        {"Russian, the ; key", 0x0416, "\xd0\xb6", 47, 186},
        {"French, the Q key (A)", Qt::Key_A, "a", 24, 'Q'},
        {"French, the A key (Q)", Qt::Key_Q, "q", 38, 'A'},
        {"French, the ; key (M)", Qt::Key_M, "m", 47, 186},
        {"French, the 1 key (&)", Qt::Key_Ampersand, "&", 10, '1'},
        {"French, the 2 key (\xc3\xa9)", 0x00C9, "\xc3\xa9", 11, '2'},
        {"French, the 0 key (\xc3\xa0)", 0x00C0, "\xc3\xa0", 19, '0'},
        {"no scan code: by the key", Qt::Key_A, "a", 0, 'A'},
        {"keypad 5", Qt::Key_5, "5", 84, 101},
        {"F1", Qt::Key_F1, "", 67, 112},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts on 0, which none of the cases expects, so a key that was not taken cannot pass
        // unnoticed.
        const QString result = Choose(QStringLiteral("0"), [&](TfASCIICodeDialog &d) {
            d.bChooseKeyBoardButton->click();
            // Scan code 84 belongs to the keypad row of the table, the one case that needs the
            // modifier.
            const Qt::KeyboardModifiers modifiers = c.scanCode == 84 ? Qt::KeypadModifier : Qt::NoModifier;
            const QString text = QString::fromUtf8(c.text);
            // This constructor also carries the scan code. The native virtual key and native
            // modifiers stay 0, so the expected codes cannot come from them.
            QKeyEvent press(QEvent::KeyPress, c.key, modifiers, c.scanCode, 0, 0, text);
            QCoreApplication::sendEvent(d.bChooseKeyBoardButton, &press);
            QKeyEvent release(QEvent::KeyRelease, c.key, modifiers, c.scanCode, 0, 0, text);
            QCoreApplication::sendEvent(d.bChooseKeyBoardButton, &release);
            EXPECT_FALSE(d.Waiting());
            return int(QDialog::Accepted);
        });
        // The table stores letters as int, so 'A' is compared as the text 65.
        EXPECT_EQ(result, QString::number(c.code));
    }
}

TEST_F(KeyCodeDialog, SharedTextsAndClosingWhileWaiting) {
    TfASCIICodeDialog d;
    TfASCIICodeDialog::SetModalRunner([](TfASCIICodeDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose ASCII-code"));
        EXPECT_EQ(dialog.bChooseKeyBoardButton->text(), QStringLiteral("Press to choose ASCII-code"));
        EXPECT_EQ(dialog.bbOk->text(), QStringLiteral("OK"));
        EXPECT_EQ(dialog.bbCancel->text(), QStringLiteral("Cancel"));
        // The runner returns while the dialog is still waiting for a key, so ChooseKeyCode has to
        // end the wait and restore the caption, as checked below.
        dialog.bChooseKeyBoardButton->click();
        EXPECT_EQ(dialog.bChooseKeyBoardButton->text(), QStringLiteral("Waiting for button to press..."));
        return int(QDialog::Rejected);
    });
    // The integer variant hands back its argument on a cancel.
    EXPECT_EQ(d.ChooseKeyCode(7), 7);
    EXPECT_FALSE(d.Waiting());
    EXPECT_EQ(d.bChooseKeyBoardButton->text(), QStringLiteral("Press to choose ASCII-code"));

    // The order follows the struct's fields: title, key button, OK, Cancel and waiting text.
    // Reordering the struct would swap captions here without a compile error.
    SharedKeyCodeDialogTexts() = {QStringLiteral("C"), QStringLiteral("K"), QStringLiteral("O"), QStringLiteral("X"),
                                  QStringLiteral("W")};
    TfASCIICodeDialog::SetModalRunner([](TfASCIICodeDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("C"));
        EXPECT_EQ(dialog.bChooseKeyBoardButton->text(), QStringLiteral("K"));
        EXPECT_EQ(dialog.bbOk->text(), QStringLiteral("O"));
        EXPECT_EQ(dialog.bbCancel->text(), QStringLiteral("X"));
        return int(QDialog::Accepted);
    });
    // Created only after the texts changed, so it has not seen the earlier ones.
    TfASCIICodeDialog fresh;
    EXPECT_EQ(fresh.ChooseKeyCode(9), 9);
}

TEST_F(KeyCodeDialog, EscapeCancels) {
    const QString result = Choose(QStringLiteral("65"), [](TfASCIICodeDialog &d) {
        // The pick of 66 comes first, so that the expected 65 proves that cancelling discards it.
        d.cbDecCode->setCurrentIndex(66);
        emit d.cbDecCode->activated(66);
        d.show();
        // A press alone is enough, as QDialog rejects on the press of Escape. The dialog is not
        // waiting here, so the key is not captured as a code.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&d, &escape);
        return d.result();
    });
    EXPECT_EQ(result, QStringLiteral("65"));
}

}  // namespace
