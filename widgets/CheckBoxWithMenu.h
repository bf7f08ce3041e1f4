#pragma once

#include <QCheckBox>

class QAction;

// A check box whose right-click menu holds one entry; choosing it emits trigger() and leaves the
// check state alone.
class CheckBoxWithMenu : public QCheckBox
{
    Q_OBJECT

public:
    explicit CheckBoxWithMenu(QWidget *parent = nullptr);
    ~CheckBoxWithMenu() override;

    void setMenuText(const QString &text);
    QAction *menuAction() const { return action; }

signals:
    void trigger();

private slots:
    void actionOnMenu();

private:
    QAction *action;
};
