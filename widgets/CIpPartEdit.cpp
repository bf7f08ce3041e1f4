#include "CIpPartEdit.h"

#include <QIntValidator>
#include <QKeyEvent>

namespace {

constexpr int MaxDigits = 3;
constexpr int MaxNumber = 255;
// Two digits up to this value may still take a third one (250 to 255).
constexpr int LargestTwoDigitPrefix = 25;

// Qt 5.15 rates a number above the top as Intermediate while it has no more digits than the top
// (so 256 could be typed); a field of an address must refuse it outright. A digit typed after a
// zero replaces it, so "0" then "2" gives 2, never "02".
class NumberValidator : public QIntValidator
{
public:
    NumberValidator(QObject *parent) : QIntValidator(0, MaxNumber, parent) {}

    State validate(QString &input, int &pos) const override
    {
        dropLeadingZeros(input, pos);
        const State state = QIntValidator::validate(input, pos);
        bool isNumber = false;
        const int value = input.toInt(&isNumber);
        return state == Intermediate && isNumber && value > top() ? Invalid : state;
    }

private:
    static void dropLeadingZeros(QString &input, int &pos)
    {
        int zeros = 0;
        while (zeros + 1 < input.size() && input.at(zeros) == QLatin1Char('0') && input.at(zeros + 1).isDigit())
            ++zeros;
        if (zeros == 0)
            return;
        input.remove(0, zeros);
        pos = qMax(0, pos - zeros);
    }
};

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr;
}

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

void CIpPartEdit::moveToNext(Move how)
{
    if (!nextEdit)
        return;
    nextEdit->setFocus(Qt::OtherFocusReason);
    nextEdit->selectAll();
    nextEdit->stopEndsPreviousNumber = how == Move::ByCompletion;
}

bool CIpPartEdit::backspaceIntoPrevious()
{
    if (!previousEdit || hasSelectedText() || cursorPosition() > 0)
        return false;
    leavingByBackspace = true;
    previousEdit->setFocus(Qt::OtherFocusReason);
    leavingByBackspace = false;
    previousEdit->end(false);
    previousEdit->backspace();
    return true;
}

void CIpPartEdit::keyPressEvent(QKeyEvent *event)
{
    if (isModifierKey(event->key())) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool stopAfterCompletion = stopEndsPreviousNumber;
    stopEndsPreviousNumber = false;
    if (event->key() == Qt::Key_Period) {
        if (!stopAfterCompletion)
            moveToNext(Move::ByStop);
        event->accept();
        return; // the full stop is never part of a number
    }
    if (event->key() == Qt::Key_Backspace && backspaceIntoPrevious()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CIpPartEdit::focusInEvent(QFocusEvent *event)
{
    selectAll();
    textAtFocusIn = text();
    stopEndsPreviousNumber = false;
    emit focusIn();
    QLineEdit::focusInEvent(event);
}

void CIpPartEdit::focusOutEvent(QFocusEvent *event)
{
    if (text().isEmpty() && !leavingByBackspace)
        setText(textAtFocusIn);
    stopEndsPreviousNumber = false;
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
    moveToNext(Move::ByCompletion);
}
