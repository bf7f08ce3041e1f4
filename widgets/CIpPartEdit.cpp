#include "CIpPartEdit.h"

#include <QIntValidator>
#include <QKeyEvent>

namespace {

constexpr int MaxDigits = 3;
constexpr int MaxNumber = 255;
// Two digits up to this value may still take a third one (250 to 255).
constexpr int LargestTwoDigitPrefix = 25;

// Qt 5.15 rates a number above the top as Intermediate while it has no more digits than the top
// (so 256 could be typed); a field of an address must refuse it outright.
class NumberValidator : public QIntValidator
{
public:
    NumberValidator(QObject *parent) : QIntValidator(0, MaxNumber, parent) {}

    State validate(QString &input, int &pos) const override
    {
        const State state = QIntValidator::validate(input, pos);
        bool isNumber = false;
        const int value = input.toInt(&isNumber);
        return state == Intermediate && isNumber && value > top() ? Invalid : state;
    }
};

} // namespace

CIpPartEdit::CIpPartEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setMaxLength(MaxDigits);
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setValidator(new NumberValidator(this));
    connect(this, SIGNAL(textEdited(const QString &)), this, SLOT(text_edited(QString)));
}

void CIpPartEdit::moveToNext()
{
    if (!nextEdit)
        return;
    nextEdit->setFocus(Qt::OtherFocusReason);
    nextEdit->selectAll();
}

void CIpPartEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Period)
        moveToNext();
    // The validator keeps the full stop itself out of the field.
    QLineEdit::keyPressEvent(event);
}

void CIpPartEdit::focusInEvent(QFocusEvent *event)
{
    selectAll();
    textAtFocusIn = text();
    emit focusIn();
    QLineEdit::focusInEvent(event);
}

void CIpPartEdit::focusOutEvent(QFocusEvent *event)
{
    if (text().isEmpty())
        setText(textAtFocusIn);
    emit focusOut();
    QLineEdit::focusOutEvent(event);
}

void CIpPartEdit::text_edited(QString text)
{
    QIntValidator numbers(0, MaxNumber);
    int pos = 0;
    if (numbers.validate(text, pos) != QValidator::Acceptable || text.size() < 2)
        return;
    if (text.size() == 2 && text.toInt() <= LargestTwoDigitPrefix)
        return;
    moveToNext();
}
