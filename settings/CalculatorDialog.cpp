/*
 * Evaluates strictly from left to right: an operation key applies the pending operation to
 * accumulator_ and the number in Display, then becomes the pending one itself. So 2 + 3 × 4 =
 * shows 5 at the second key and 20 at the end. startNewEntry_ tells whether Display still holds a
 * text set by the code or one the user has edited since. OK is enabled only while Display reads as
 * a number, so code here that changes the text calls UpdateOkButton afterwards.
 */
#include "settings/CalculatorDialog.h"

#include "app/LensoraApplication.h"
#include "base/LensoraError.h"
#include "settings/CellValues.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

namespace {

// Half-typed text such as "-" is an ordinary case here, so the exception becomes an empty result.
std::optional<double> ReadNumber(const QString &text) {
    try {
        return StrToFloat(text);
    } catch (const LensoraError &) {
        return std::nullopt;
    }
}

}  // namespace

TCalculatorDialog::TCalculatorDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CalculatorDialog1"));
    setWindowTitle(QStringLiteral("Calculator"));

    Display = new QLineEdit(this);
    Display->setAlignment(Qt::AlignRight);
    Display->installEventFilter(this);
    const auto button = [this](const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        // An auto-default button would click itself on Enter while it has the focus; without that
        // the key reaches keyPressEvent.
        b->setAutoDefault(false);
        b->setMinimumWidth(32);
        b->setMaximumWidth(40);
        return b;
    };
    bAdd = button("+");
    bSubtract = button("\u2212");
    bMultiply = button("\u00D7");
    bDivide = button("\u00F7");
    bEquals = button("=");
    bClear = button("C");
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bbOk = buttons->button(QDialogButtonBox::Ok);
    bbCancel = buttons->button(QDialogButtonBox::Cancel);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Display, 0, 0, 1, 6);
    int column = 0;
    for (QPushButton *b : {bAdd, bSubtract, bMultiply, bDivide, bEquals, bClear}) grid->addWidget(b, 1, column++);
    grid->addWidget(buttons, 2, 0, 1, 6);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(bAdd, &QPushButton::clicked, this, Guarded([this] { Operate(Operation::Add); }));
    connect(bSubtract, &QPushButton::clicked, this, Guarded([this] { Operate(Operation::Subtract); }));
    connect(bMultiply, &QPushButton::clicked, this, Guarded([this] { Operate(Operation::Multiply); }));
    connect(bDivide, &QPushButton::clicked, this, Guarded([this] { Operate(Operation::Divide); }));
    connect(bEquals, &QPushButton::clicked, this, Guarded([this] { Operate(Operation::None); }));
    connect(bClear, &QPushButton::clicked, this, Guarded([this] { SetValue(0); }));
    connect(buttons, &QDialogButtonBox::accepted, this, Guarded(this, &TCalculatorDialog::Accept));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // textEdited comes only from the user's edits, not from setText, so results written by the
    // code leave startNewEntry_ set.
    connect(Display, &QLineEdit::textEdited, this, [this] {
        startNewEntry_ = false;
        UpdateOkButton();
    });
}

void TCalculatorDialog::SetValue(double value) {
    value_ = value;
    accumulator_ = 0;
    pending_ = Operation::None;
    startNewEntry_ = true;
    Display->setText(FloatToStr(value));
    Display->selectAll();
    UpdateOkButton();
}

void TCalculatorDialog::Operate(Operation next) {
    if (startNewEntry_ && pending_ != Operation::None) {
        // A second operation key before a new number replaces the first.
        pending_ = next;
        return;
    }
    // Unreadable text leaves the state as it was, so the user can correct the number and press the
    // key again.
    const std::optional<double> operand = ReadNumber(Display->text());
    if (!operand) return;
    double result = *operand;
    switch (pending_) {
        case Operation::None: break;
        case Operation::Add: result = accumulator_ + *operand; break;
        case Operation::Subtract: result = accumulator_ - *operand; break;
        case Operation::Multiply: result = accumulator_ * *operand; break;
        case Operation::Divide:
            if (*operand == 0) {
                // No value to give: OK stays disabled until "C" or a new entry.
                Display->setText(QStringLiteral("Error"));
                pending_ = Operation::None;
                startNewEntry_ = true;
                UpdateOkButton();
                return;
            }
            result = accumulator_ / *operand;
            break;
    }
    accumulator_ = result;
    pending_ = next;
    startNewEntry_ = true;
    Display->setText(FloatToStr(result));
    UpdateOkButton();
    // The next digit typed starts a new number.
    Display->setFocus();
    Display->selectAll();
}

void TCalculatorDialog::Accept() {
    // Turns 2 + 3 into 5 before taking it, while 2 + without a second number takes the 2 shown.
    // After a division by zero the text does not read as a number and the dialog stays open.
    if (pending_ != Operation::None && !startNewEntry_) Operate(Operation::None);
    const std::optional<double> shown = ReadNumber(Display->text());
    if (!shown) return;
    // Taken from the text, so Value() is what was shown: 1 ÷ 3 gives 0.333333333333333.
    value_ = *shown;
    accept();
}

void TCalculatorDialog::EnterPressed() {
    // After 2 + 3 the first Enter shows 5 and the second accepts it.
    if (pending_ != Operation::None && !startNewEntry_) {
        Operate(Operation::None);
        return;
    }
    if (bbOk->isEnabled()) Accept();
}

void TCalculatorDialog::keyPressEvent(QKeyEvent *event) {
    // OK and Cancel take Enter themselves while they have the focus.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        RunGuarded([this] { EnterPressed(); });
        // Not passed on, as QDialog would click its default button.
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TCalculatorDialog::eventFilter(QObject *watched, QEvent *event) {
    // The filter sees the key before the line edit does; returning true keeps the "=" out of the
    // text.
    if (watched == Display && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->text() == QLatin1String("=")) {
        bEquals->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TCalculatorDialog::UpdateOkButton() { bbOk->setEnabled(ReadNumber(Display->text()).has_value()); }
