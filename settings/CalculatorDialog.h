#pragma once
// The calculator of the "K" chooser: a value field and the four operations.
// Numbers are shown and read in the locale's notation.

#include <QDialog>

class QLineEdit;
class QPushButton;

class TCalculatorDialog : public QDialog {
    Q_OBJECT
public:
    explicit TCalculatorDialog(QWidget *parent = nullptr);

    // The value shown; Value() is meaningful once the dialog was accepted.
    double Value() const { return value_; }
    void SetValue(double value);

    QLineEdit *Display = nullptr;
    QPushButton *bAdd = nullptr;
    QPushButton *bSubtract = nullptr;
    QPushButton *bMultiply = nullptr;
    QPushButton *bDivide = nullptr;
    QPushButton *bEquals = nullptr;
    QPushButton *bClear = nullptr;
    QPushButton *bbOk = nullptr;
    QPushButton *bbCancel = nullptr;

protected:
    // Enter evaluates a pending operation, and takes the value once there is
    // none; "=" typed into the value field evaluates.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Operation { None, Add, Subtract, Multiply, Divide };

    void Operate(Operation next);
    void Accept();
    void EnterPressed();
    void UpdateOkButton();

    double value_ = 0;
    double accumulator_ = 0;
    Operation pending_ = Operation::None;
    bool startNewEntry_ = false;
};
