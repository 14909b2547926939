/*
 * Operates TCalculatorDialog as a user would, by clicking its buttons and sending key events to
 * its value field, without ever showing it. The fixture holds the dialog, so each test starts with
 * a new one. Results are read in three places: the field's text, the dialog's result code and
 * Value().
 */
#include "QStringPrinter.h"
#include "settings/CalculatorDialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class Calculator : public testing::Test {
protected:
    // Fixes the decimal point as "." for the texts compared below. The dialog is a member and so
    // is already constructed when this runs.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Types into the value field as the user does.
    void Type(const QString &keys) {
        // The key code is 0 and the character travels as the event's text, so a typed "=" can be
        // recognised by its text alone. sendEvent returns after the event is handled, so the field
        // is up to date for the next step.
        for (const QChar c : keys) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(dialog.Display, &press);
        }
    }
    TCalculatorDialog dialog;
};

TEST_F(Calculator, FourOperationsOnTheValueField) {
    dialog.SetValue(2.5);
    EXPECT_EQ(dialog.Display->text(), QStringLiteral("2.5"));
    // An operator button first finishes the operation before it, strictly from left to right: 2.5
    // * 4 = 10, 10 - 1 = 9, 9 / 3 = 3, 3 + 0.5 = 3.5.
    dialog.bMultiply->click();
    Type(QStringLiteral("4"));   // replaces the shown value
    dialog.bSubtract->click();   // 10
    Type(QStringLiteral("1"));
    dialog.bDivide->click();     // 9
    Type(QStringLiteral("3"));
    dialog.bAdd->click();        // 3
    Type(QStringLiteral("0.5"));
    dialog.bEquals->click();
    EXPECT_EQ(dialog.Display->text(), QStringLiteral("3.5"));
    dialog.bbOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Compared exactly, which works because each value on the way has an exact binary form.
    EXPECT_EQ(dialog.Value(), 3.5);
}

TEST_F(Calculator, OkFinishesAPendingOperation) {
    dialog.SetValue(7);
    dialog.bAdd->click();
    Type(QStringLiteral("1"));
    // No "=" came before, so Ok itself must work out 7 + 1; otherwise Value() would give the 1 in
    // the field.
    dialog.bbOk->click();
    EXPECT_EQ(dialog.Value(), 8);
}

// From the keyboard alone: "=" and Enter evaluate, and Enter with nothing
// left to evaluate takes the value.
TEST_F(Calculator, EqualsAndEnterEvaluateAndEnterThenFinishes) {
    const auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(dialog.Display, &event);
    };
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(enter == Qt::Key_Return ? "Return" : "keypad Enter");
        // Qt marks keys of the number pad with KeypadModifier, so the event looks like a real one.
        const Qt::KeyboardModifiers modifiers = enter == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        // The second round uses the same dialog, which the first left as Accepted; without the
        // reset the check for "still open" would fail.
        dialog.setResult(QDialog::Rejected);
        dialog.SetValue(7);
        dialog.bAdd->click();
        Type(QStringLiteral("1="));
        EXPECT_EQ(dialog.Display->text(), QStringLiteral("8"));   // no "=" typed
        dialog.bMultiply->click();
        Type(QStringLiteral("3"));
        // The first Enter works out 8 * 3 and leaves the dialog open; the second finds nothing
        // pending and accepts.
        press(enter, modifiers);
        EXPECT_EQ(dialog.Display->text(), QStringLiteral("24"));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);   // still open
        press(enter, modifiers);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Value(), 24);
    }
    // Enter does not take a value the field does not hold.
    dialog.setResult(QDialog::Rejected);
    dialog.SetValue(1);
    dialog.bDivide->click();
    Type(QStringLiteral("0"));
    press(Qt::Key_Return);
    EXPECT_EQ(dialog.Display->text(), QStringLiteral("Error"));
    // Nothing is pending any more, but the field shows "Error" and not a number, so Enter must not
    // accept.
    press(Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(Calculator, NoValueWithoutANumber) {
    dialog.SetValue(1);
    dialog.bDivide->click();
    Type(QStringLiteral("0"));
    dialog.bEquals->click();
    EXPECT_FALSE(dialog.bbOk->isEnabled());   // nothing to give after a division by zero
    // Clearing puts a valid number back, which makes Ok available again.
    dialog.bClear->click();
    EXPECT_TRUE(dialog.bbOk->isEnabled());
    // With everything selected, the typed "x" replaces the number instead of being added to it.
    dialog.Display->selectAll();
    Type(QStringLiteral("x"));
    EXPECT_FALSE(dialog.bbOk->isEnabled());
}

}  // namespace
