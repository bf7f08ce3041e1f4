#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on the next modal dialog a test opens: a zero-timer waits for the active modal widget (the
// dialog runs its own event loop) and hands it to the action, which typically fills it in and
// accepts or rejects it. Call before the code that opens the dialog.
inline void onNextModal(std::function<void(QWidget *)> action, int timeoutMs = 5000)
{
    auto *timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, action, timeoutMs] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            if (++*waited > timeoutMs) // one try a millisecond at most; give up rather than hang
                timer->deleteLater();
            else
                timer->setInterval(1);
            return;
        }
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}
