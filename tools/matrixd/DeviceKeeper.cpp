/*
 * Opens the device link through the service's adapter and, while the open fails, retries on a
 * single-shot timer whose delays come from Backoff between RetryFirstMs and RetryLongestMs. start
 * makes the first attempt and arms the timer on failure. retry tries again on each timeout and
 * rearms with a longer delay, until open succeeds. Every successful open queues a status read
 * under the device's own origin.
 */
#include "DeviceKeeper.h"

#include "protocol/protocoladapter.h"
#include "service/MatrixService.h"
#include "service/ServiceLog.h"

#include <QTimer>

DeviceKeeper::DeviceKeeper(MatrixService &service, LinkKind kind, const LinkEndpoint &endpoint, QObject *parent)
    : QObject(parent), service(service), kind(kind), endpoint(endpoint), timer(new QTimer(this))
{
    // Single shot, so the next attempt runs only when start or retry arms the timer; after a
    // success nothing rearms it.
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &DeviceKeeper::retry);
}

bool DeviceKeeper::start()
{
    if (open())
        return true;
    timer->start(delays.restart());
    return false;
}

bool DeviceKeeper::open()
{
    protocoladapter &device = service.device();
    const QString number = QString::number(endpoint.number);
    const bool up = kind == LinkKind::Serial ? device.openSerial(endpoint.address, number)
                                             : device.connectNet(endpoint.address, number);
    if (!up)
        return false;
    // Queued with 0 as the client's first field, the session value that matrixd's operationDone
    // logger skips as the service's own status reads.
    service.queue().run(tr("read the status"), [](protocoladapter &d) { return d.readStatus(); },
                        {0, QString::fromLatin1(MatrixState::DeviceOrigin), QString()}, {});
    return true;
}

void DeviceKeeper::retry()
{
    if (open())
        return;
    // delayMs / 1000 rounds down, so a delay of 2500 ms is logged as 2 s.
    const int delayMs = delays.lengthen();
    qCInfo(lcService).noquote() << tr("the device at %1 is not reachable yet: %2; trying again in %3 s")
                                       .arg(endpoint.name(kind == LinkKind::Net), service.device().linkErrorString())
                                       .arg(delayMs / 1000);
    timer->start(delayMs);
}
