#include "CheckBoxWithMenu.h"

#include <QAction>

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
