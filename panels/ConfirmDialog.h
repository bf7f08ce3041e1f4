#pragma once

#include <QMessageBox>
#include <QString>

class QPushButton;

// Asks before an action that cannot be undone. The question names what the action touches; Cancel
// is the default button, so Enter or Escape alone never goes ahead.
class ConfirmDialog : public QMessageBox
{
    Q_OBJECT

public:
    // question and goAheadText: translated; goAheadText names the action ("Clear", "Reset").
    ConfirmDialog(QWidget *parent, const QString &question, const QString &goAheadText);

    // Runs the dialog modally; true only when the operator chose to go ahead.
    static bool ask(QWidget *parent, const QString &question, const QString &goAheadText);

private:
    QPushButton *goAheadButton;
};
