#pragma once

#include "WidgetFinder.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>

// A question (message box) that may come while an action runs: it is answered with the button of
// the given text (rejected when it has none), and what it asked is kept. Unlike onNextModal, the
// watch ends with the action, so a question that never comes leaves nothing waiting behind.
struct ModalQuestion
{
    int asked = 0;
    QString text;
    QString details; // the informative text

    template <typename Action>
    static ModalQuestion during(const QString &answer, Action action)
    {
        ModalQuestion question;
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            ++question.asked;
            question.text = box->text();
            question.details = box->informativeText();
            if (QAbstractButton *button = buttonWithText(box, answer))
                button->click();
            else
                box->reject();
        });
        watch.start();
        action();
        watch.stop();
        return question;
    }
};
