#pragma once
// The program's message boxes. Their texts come from the network and from
// language files, so they are shown as written, never as rich text; each box
// stays above every window of the program (the settings window stays on top),
// and is wide enough for its whole title.

#include <QMessageBox>
#include <memory>

// A box with one OK button, ready to be run.
std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                                            QWidget *parent);

// Runs such a box over the active window, until the user closes it.
void ShowMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text);
