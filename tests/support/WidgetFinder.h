#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

// Finds the button (push button, check box, ...) below root that shows text; null when none does.
template <typename Button = QAbstractButton>
Button *buttonWithText(const QObject *root, const QString &text)
{
    const QList<Button *> buttons = root->findChildren<Button *>();
    for (Button *b : buttons) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The widget laid out right after w in its layout (or a layout nested in it); null when none.
inline QWidget *nextInLayout(QLayout *layout, QWidget *w)
{
    if (!layout)
        return nullptr;
    const int at = layout->indexOf(w);
    if (at >= 0) {
        QLayoutItem *next = layout->itemAt(at + 1);
        return next ? next->widget() : nullptr;
    }
    for (int i = 0; i < layout->count(); ++i) {
        if (QWidget *found = nextInLayout(layout->itemAt(i)->layout(), w))
            return found;
    }
    return nullptr;
}

// The field the operator finds beside a label, as in "Row Gap [   ]".
template <typename Field>
Field *fieldBeside(const QObject *root, const QString &labelText)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text() == labelText && label->parentWidget())
            return qobject_cast<Field *>(nextInLayout(label->parentWidget()->layout(), label));
    }
    return nullptr;
}

// Clicks a button where the operator would: a check box on its indicator (a box stretched by its
// layout ignores clicks beyond its label), anything else in its middle.
inline void clickButton(QAbstractButton *button)
{
    QPoint at = button->rect().center();
    if (auto *box = qobject_cast<QCheckBox *>(button)) {
        QStyleOptionButton option;
        option.initFrom(box);
        at = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
    }
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

// Types text into a widget one key event per character, as a keyboard or input method delivers
// it; unlike QTest::keyClicks this is not limited to Latin-1.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}
