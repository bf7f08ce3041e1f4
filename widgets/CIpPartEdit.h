#pragma once

#include <QLineEdit>
#include <QString>

// One number of a dotted IPv4 address: at most three digits, 0 to 255, never with a leading zero.
// Typing a full stop or a number that cannot grow any further moves on to the next field (a full
// stop typed right after such a move only ends the number just completed); Backspace at the start
// of a field goes on deleting in the field before. A field left empty by Tab or a click gets back
// the number it held when it received focus.
class CIpPartEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CIpPartEdit(QWidget *parent = nullptr);

    void setNextEdit(CIpPartEdit *next) { nextEdit = next; }
    void setPreviousEdit(CIpPartEdit *previous) { previousEdit = previous; }

signals:
    void focusIn();
    void focusOut();

private slots:
    void text_edited(QString text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    enum class Move { ByStop, ByCompletion };
    void moveToNext(Move how);
    // Backspace with nothing before the cursor: the field before deletes its last digit.
    bool backspaceIntoPrevious();

    CIpPartEdit *nextEdit = nullptr;     // not owned; none for the last number
    CIpPartEdit *previousEdit = nullptr; // not owned; none for the first number
    QString textAtFocusIn;
    // Entered because the number before was complete: the full stop the operator types next
    // belongs to that number and must not move on again.
    bool stopEndsPreviousNumber = false;
    // Left by Backspace: the operator is deleting, so an emptied number stays empty.
    bool leavingByBackspace = false;
};
