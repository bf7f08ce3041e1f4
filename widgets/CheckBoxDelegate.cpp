/*
 * Draws column 0 as a check box centred in its cell, reading the value as a bool from the display
 * role, and toggles it through the model's edit role on Space or Select, or on a left-button
 * release inside the box. Every other column is drawn and handled by QStyledItemDelegate.
 */
#include "CheckBoxDelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

constexpr int CheckColumn = 0;

bool isChecked(const QModelIndex &index)
{
    return index.data(Qt::DisplayRole).toBool();
}

} // namespace

CheckBoxDelegate::CheckBoxDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QRect CheckBoxDelegate::checkBoxRect(const QStyleOptionViewItem &option)
{
    const QStyleOptionButton button;
    // A default option gives the style's plain indicator size; the cell's own option is used only
    // for placing it.
    const QRect indicator = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &button);
    const int w = indicator.width();
    const int h = indicator.height();
    const QRect &item = option.rect;
    // With a 100 by 20 cell at (0, 0) and a 13 by 13 indicator, the box goes at left 50 - 6 = 44,
    // top 10 - 6 = 4.
    return QRect(item.left() + item.width() / 2 - w / 2, item.top() + item.height() / 2 - h / 2, w, h);
}

void CheckBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool checked = isChecked(index);
    if (index.column() != CheckColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionButton box;
    box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    box.rect = checkBoxRect(option);
    QApplication::style()->drawControl(QStyle::CE_CheckBox, &box, painter);
}

bool CheckBoxDelegate::toggle(QAbstractItemModel *model, const QModelIndex &index)
{
    // The result is whether the model accepted the new value, and it becomes editorEvent's answer.
    return model->setData(index, !isChecked(index), Qt::EditRole);
}

bool CheckBoxDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (index.column() != CheckColumn)
        return QStyledItemDelegate::editorEvent(event, model, option, index);

    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Any other key returns false, so the delegate does not claim it.
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        return toggle(model, index);
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Consumed without effect: other buttons, clicks beside the box, and the double click
        // itself (the releases around it toggle).
        if (mouse->button() != Qt::LeftButton || !checkBoxRect(option).contains(mouse->localPos().toPoint()))
            return true;
        if (event->type() == QEvent::MouseButtonDblClick)
            return true;
        return toggle(model, index);
    }
    default:
        // Presses, moves and other events are left unclaimed; only the release toggles.
        return false;
    }
}
