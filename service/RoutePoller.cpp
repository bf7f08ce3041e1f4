/*
 * Runs a status read on a timer, but only when the command queue and the device are both idle and
 * the link is up.
 */
#include "RoutePoller.h"

#include "CommandQueue.h"
#include "MatrixState.h"
#include "protocol/protocoladapter.h"

#include <QTimer>

RoutePoller::RoutePoller(protocoladapter &device, CommandQueue &queue, QObject *parent)
    : QObject(parent), device(device), queue(queue), timer(new QTimer(this))
{
    connect(timer, &QTimer::timeout, this, &RoutePoller::poll);
}

void RoutePoller::setIntervalSeconds(int seconds)
{
    if (seconds <= 0) {
        timer->stop();
        return;
    }
    // The seconds are turned into milliseconds for the timer: 10 gives 10000 ms.
    timer->start(seconds * 1000);
}

int RoutePoller::intervalSeconds() const
{
    // A stopped timer reads as 0, the same value that stopped it.
    return timer->isActive() ? timer->interval() / 1000 : 0;
}

// Only while idle: a poll never delays a client's operation.
void RoutePoller::poll()
{
    if (!queue.idle() || device.isBusy() || !device.isConnected())
        return;
    // The read is tagged with the device's own origin, not a client's.
    queue.run(tr("read the status"), [](protocoladapter &d) { return d.readStatus(); },
              {0, QString::fromLatin1(MatrixState::DeviceOrigin), QString()}, {});
}
