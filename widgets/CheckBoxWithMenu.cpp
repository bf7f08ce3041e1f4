#include "CheckBoxWithMenu.h"

#include <QAction>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

// The box needs no more room than a name of this many digits; a longer one is shortened.
constexpr int ShortestShownName = 8;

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

QSize CheckBoxWithMenu::sizeHint() const
{
    return withShortText(QCheckBox::sizeHint());
}

QSize CheckBoxWithMenu::minimumSizeHint() const
{
    return withShortText(QCheckBox::minimumSizeHint());
}

// A size asked for the box's text, with a long text counted only up to a short name's width.
QSize CheckBoxWithMenu::withShortText(QSize size) const
{
    const int excess = fontMetrics().horizontalAdvance(text())
        - fontMetrics().horizontalAdvance(QString(ShortestShownName, QLatin1Char('0')));
    if (excess > 0)
        size.rwidth() -= excess;
    return size;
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
