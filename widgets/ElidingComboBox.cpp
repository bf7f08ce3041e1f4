#include "ElidingComboBox.h"

#include <QChildEvent>
#include <QEvent>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {

constexpr int ShownCharacters = 4; // the width the box asks for, in average characters
constexpr int LabelInset = 1;      // the styles draw the label 1 px inside each side of the field

// udev's stable names: the folders are the same for every port, the name tells them apart.
const QString StableFolder = QStringLiteral("/by-id/");

} // namespace

ElidingComboBox::ElidingComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(ShownCharacters);
    connect(this, SIGNAL(currentTextChanged(QString)), this, SLOT(showWholeText(QString)));
}

QRect ElidingComboBox::labelRect() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return field.adjusted(LabelInset, 0, -LabelInset, 0);
}

QString ElidingComboBox::shownText() const
{
    const QString text = currentText();
    const QFontMetrics metrics = fontMetrics();
    const int width = labelRect().width();
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const int stable = text.indexOf(StableFolder);
    if (stable >= 0)
        return metrics.elidedText(text.mid(stable + StableFolder.size()), Qt::ElideMiddle, width);
    return metrics.elidedText(text, Qt::ElideRight, width);
}

// QComboBox's frame and arrow from the style; the label drawn here, so that what is measured is
// what shows (a style sheet's padding would otherwise clip the text the style draws).
void ElidingComboBox::paintEvent(QPaintEvent *event)
{
    if (isEditable()) { // the line edit shows the text
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear(); // a style sheet's style draws it with the frame otherwise
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.setClipRect(labelRect());
    painter.drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

void ElidingComboBox::showWholeText(const QString &text)
{
    setToolTip(text);
}

void ElidingComboBox::childEvent(QChildEvent *event)
{
    QComboBox::childEvent(event);
    if (event->polished() && qobject_cast<QLineEdit *>(event->child())) // fully made by then
        event->child()->installEventFilter(this);
}

// A line edit shows the text around its cursor, which it leaves at the end of a text it is given:
// the start of a name, where it reads, would be out of sight. While the operator is not typing,
// the cursor goes back to the start before each paint.
bool ElidingComboBox::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit && event->type() == QEvent::Paint && !edit->hasFocus() && edit->cursorPosition() != 0)
        edit->setCursorPosition(0);
    return QComboBox::eventFilter(watched, event);
}
