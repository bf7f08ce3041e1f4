#pragma once

#include <QLineEdit>
#include <QString>

// One number of a dotted IPv4 address: at most three digits, 0 to 255. Typing a full stop or a
// number that cannot grow any further moves on to the next field; a field left empty gets back
// the number it held when it received focus.
class CIpPartEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CIpPartEdit(QWidget *parent = nullptr);

    void setNextEdit(CIpPartEdit *next) { nextEdit = next; }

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
    void moveToNext();

    CIpPartEdit *nextEdit = nullptr; // not owned; none for the last number
    QString textAtFocusIn;
};
