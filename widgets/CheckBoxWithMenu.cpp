#include "CheckBoxWithMenu.h"

#include <QAction>
#include <QEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// A name of up to this many characters (as wide as digits, the widest of the usual ones) is
// shown whole; a longer one is shortened.
constexpr int WholeNameLength = 16;

} // namespace

CheckBoxWithMenu::CheckBoxWithMenu(QWidget *parent)
    : QCheckBox(parent)
{
    setContextMenuPolicy(Qt::ActionsContextMenu);
    action = new QAction(this);
    action->setText(QStringLiteral("Test"));
    addAction(action);
    connect(action, SIGNAL(triggered(bool)), this, SLOT(actionOnMenu()));
}

CheckBoxWithMenu::~CheckBoxWithMenu()
{
    delete action;
}

void CheckBoxWithMenu::setMenuText(const QString &text)
{
    action->setText(text);
}

void CheckBoxWithMenu::actionOnMenu()
{
    emit trigger();
}

// QCheckBox's own size hint, for the text cut to a short name's width.
QSize CheckBoxWithMenu::sizeHint() const
{
    if (hint.isValid() && hintText == text())
        return hint;
    const QFontMetrics fm = fontMetrics();
    const QString counted = fm.elidedText(text(), Qt::ElideRight,
                                          fm.horizontalAdvance(QString(WholeNameLength, QLatin1Char('0'))));
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = counted;
    const QSize textSize = style()->itemTextRect(fm, QRect(), Qt::TextShowMnemonic, false, counted).size();
    hint = style()->sizeFromContents(QStyle::CT_CheckBox, &option, textSize, this);
    hintText = text();
    return hint;
}

void CheckBoxWithMenu::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        hint = QSize();
    QCheckBox::changeEvent(event);
}

QSize CheckBoxWithMenu::minimumSizeHint() const
{
    return sizeHint();
}

QString CheckBoxWithMenu::shownText() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect label = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this);
    return fontMetrics().elidedText(text(), Qt::ElideRight, label.width());
}

// QCheckBox's own painting, with the text shortened to the room the box has.
void CheckBoxWithMenu::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    painter.drawControl(QStyle::CE_CheckBox, option);
}
