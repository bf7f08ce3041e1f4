#pragma once

#include <QStyledItemDelegate>

// Draws column 0 of a view as a centred check box bound to the model's value and toggles that
// value on a left click inside the box or on Space. Other columns behave as with the base class.
class CheckBoxDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CheckBoxDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    static QRect checkBoxRect(const QStyleOptionViewItem &option);
    static bool toggle(QAbstractItemModel *model, const QModelIndex &index);
};
