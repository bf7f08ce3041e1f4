#pragma once

#include <QObject>

class CommandQueue;
class protocoladapter;
class QTimer;

// Reads the routes back from the device while nobody else uses it, so that a change made on the
// device's front panel, or by a program that went around the service, reaches every client.
class RoutePoller : public QObject
{
    Q_OBJECT

public:
    RoutePoller(protocoladapter &device, CommandQueue &queue, QObject *parent = nullptr);

    // 0 stops the polling.
    void setIntervalSeconds(int seconds);
    int intervalSeconds() const;

private:
    void poll();

    protocoladapter &device;
    CommandQueue &queue;
    QTimer *timer;
};
