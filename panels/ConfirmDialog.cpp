/*
 * Builds the confirmation box with its go-ahead and Cancel buttons; ask runs it modally and
 * reports which button was clicked.
 */
#include "ConfirmDialog.h"

#include <QPushButton>

ConfirmDialog::ConfirmDialog(QWidget *parent, const QString &question, const QString &goAheadText)
    : QMessageBox(parent)
{
    setObjectName(QStringLiteral("confirmDialog"));
    setIcon(QMessageBox::Question);
    setWindowTitle(tr("Please confirm"));
    setText(question);
    goAheadButton = addButton(goAheadText, QMessageBox::AcceptRole);
    QPushButton *cancel = addButton(tr("Cancel"), QMessageBox::RejectRole);
    setDefaultButton(cancel);
    setEscapeButton(cancel);
}

bool ConfirmDialog::ask(QWidget *parent, const QString &question, const QString &goAheadText)
{
    ConfirmDialog dialog(parent, question, goAheadText);
    dialog.exec();
    // Escape or closing the window counts as the Cancel escape button, so only a click on the kept
    // go-ahead button returns true.
    return dialog.clickedButton() == dialog.goAheadButton;
}
