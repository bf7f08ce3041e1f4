/*
 * Runs a nested event loop until a deadline timer, a shorter quiet timer, finish or cancel ends
 * it; end records only the first cause, and exec returns at once with it when the wait ended
 * before exec was called.
 */
#include "LocalWait.h"

LocalWait::LocalWait(int timeoutMs, QObject *parent) : QObject(parent)
{
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.setInterval(timeoutMs);
    quiet.setSingleShot(true);
    quiet.setTimerType(Qt::PreciseTimer);
    connect(&deadline, &QTimer::timeout, this, [this] { end(End::TimedOut); });
    connect(&quiet, &QTimer::timeout, this, [this] { end(End::Finished); });
}

LocalWait::End LocalWait::exec()
{
    if (ended)
        return result;
    deadline.start();
    loop.exec(QEventLoop::AllEvents);
    deadline.stop();
    quiet.stop();
    return result;
}

void LocalWait::finishAfter(int ms)
{
    if (!ended)
        quiet.start(ms);
}

void LocalWait::finish()
{
    end(End::Finished);
}

void LocalWait::cancel()
{
    end(End::Cancelled);
}

void LocalWait::end(End how)
{
    if (ended)
        return;
    ended = true;
    result = how;
    loop.quit();
}
