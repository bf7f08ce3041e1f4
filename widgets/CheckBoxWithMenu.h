#pragma once

#include <QCheckBox>

class QAction;

// A check box whose right-click menu holds one entry; choosing it emits trigger() and leaves the
// check state alone. A long text (an operator's name for a channel) is shortened on screen with
// "…" rather than widening the grid the box sits in.
class CheckBoxWithMenu : public QCheckBox
{
    Q_OBJECT

public:
    explicit CheckBoxWithMenu(QWidget *parent = nullptr);
    ~CheckBoxWithMenu() override;

    void setMenuText(const QString &text);
    QAction *menuAction() const { return action; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as the box draws it.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

signals:
    void trigger();

private slots:
    void actionOnMenu();

private:
    QAction *action;
    // Layouts ask for the size hint many times over; it changes only with the text, font or style.
    mutable QSize hint;
    mutable QString hintText;
};
