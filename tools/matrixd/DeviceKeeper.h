#pragma once

#include "protocol/Backoff.h"
#include "protocol/LinkEndpoint.h"
#include "protocol/LinkStatus.h"

#include <QObject>

class MatrixService;
class QTimer;

// Keeps matrixd's device link open: the first open, and again until it succeeds when the device
// is not there yet (a lost link is the adapter's own reconnect). The status is read after each
// open, so the clients start from what the device holds.
class DeviceKeeper : public QObject
{
    Q_OBJECT

public:
    static constexpr int RetryFirstMs = 2000;
    static constexpr int RetryLongestMs = 10000;

    DeviceKeeper(MatrixService &service, LinkKind kind, const LinkEndpoint &endpoint, QObject *parent = nullptr);

    // Opens now; false when the device could not be reached (retries follow).
    bool start();

private:
    bool open();
    void retry();

    MatrixService &service;
    LinkKind kind;
    LinkEndpoint endpoint;
    QTimer *timer;
    Backoff delays{RetryFirstMs, RetryLongestMs};
};
