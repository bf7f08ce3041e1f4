#include "HeldLink.h"

#include "DeviceLink.h"

#include <QTimer>

HeldLink::HeldLink(DeviceLink *link, QObject *parent)
    : QObject(parent), transport(link), retry(new QTimer(this))
{
    transport->setParent(this);
    status.kind = link->kind();
    retry->setSingleShot(true);
    connect(retry, &QTimer::timeout, this, &HeldLink::retryDue);
}

void HeldLink::retrySoon(bool first)
{
    retryDelayMs = first ? int(ReconnectFirstMs) : qMin(retryDelayMs * 2, int(ReconnectLongestMs));
    retry->start(retryDelayMs);
}

void HeldLink::retryAfter(int ms)
{
    retry->start(ms);
}

void HeldLink::stopRetrying()
{
    retry->stop();
    statusDue = false;
    retryDelayMs = ReconnectFirstMs;
}
