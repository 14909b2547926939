#include "app/MessageBoxes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

namespace {
// Room for the window manager's buttons and margins beside a title.
constexpr int kTitleBarExtraPx = 120;
}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                                            QWidget *parent) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    // A modal box out of sight makes the program look frozen.
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // A box is as wide as its text; window managers draw titles in bold.
    QFont titleFont = box->font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarExtraPx;
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
    return box;
}

void ShowMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text) {
    MakeMessageBox(icon, title, text, QApplication::activeWindow())->exec();
}
