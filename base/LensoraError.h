#pragma once
// The one exception type of the program: its text is what the user sees in the
// general error handler's message box.

#include <QString>
#include <stdexcept>

class LensoraError : public std::runtime_error {
public:
    explicit LensoraError(const QString &text)
        : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const noexcept { return text_; }

private:
    QString text_;
};
