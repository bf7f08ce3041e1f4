#pragma once

#include "Backoff.h"
#include "LinkEndpoint.h"
#include "LinkStatus.h"

#include <QDeadlineTimer>
#include <QObject>

class DeviceLink;
class QTimer;

// One transport as the adapter holds it: the link, where it goes, where it stands, and its
// background reconnect. The adapter keeps one per link kind.
class HeldLink : public QObject
{
    Q_OBJECT

public:
    // Reconnect: first retry, and the longest interval the retries grow to.
    static constexpr int ReconnectFirstMs = 1000;
    static constexpr int ReconnectLongestMs = 10000;

    // Takes the link; it lives as long as this holder.
    HeldLink(DeviceLink *link, QObject *parent = nullptr);

    DeviceLink *link() const { return transport; }
    LinkKind kind() const { return status.kind; }
    bool isUp() const { return status.state == LinkState::Up; }

    // Starts the next retry (the first one, or twice the last wait up to the longest).
    void retrySoon(bool first);
    // Tries again this much later, the interval unchanged (the adapter was busy).
    void retryAfter(int ms);
    void stopRetrying();
    // An answer of size bytes given up on may still arrive within ms; nothing owed with 0.
    void oweReply(int size, int ms);
    // How many of count bytes that just arrived belong to that answer (they are taken off it).
    int takeOwed(int count);

    LinkStatus status;
    LinkEndpoint endpoint;
    bool routeRead = false;
    bool statusDue = false;  // reopened in the background: read the device's status
    qint64 unasked = 0;      // bytes that arrived while no reply was awaited

signals:
    void retryDue();

private:
    DeviceLink *transport;
    QTimer *retry;
    Backoff retryDelays{ReconnectFirstMs, ReconnectLongestMs};
    int owedBytes = 0;
    QDeadlineTimer owedUntil;
};
