#pragma once

#include "service/CommandQueue.h"

#include "ConsoleLine.h"
#include "protocol/LinkStatus.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

// Turns everything the console shows into lines: what the adapter sent and received, what did not
// reach the device, link events and notices, and every refusal a panel announces. It holds no
// widget; the console and the traffic log file both take its lines.
class ConsoleFeed : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit ConsoleFeed(QObject *parent = nullptr, Clock clock = &QDateTime::currentDateTime);

    // Sends bytes the operator typed in hex; their echo is logged as the hex typed.
    void sendTypedBytes(const QByteArray &bytes);
    // A line of the console's own (a refusal of the entry, a saved file).
    void addNotice(const QString &text);

signals:
    void lineAdded(const ConsoleLine &line);

private slots:
    void onSent(const QString &text);
    void onReceived(const QByteArray &bytes);
    void onSendFailed(const QString &text, const QString &reason);
    void onLinkStateChanged(const LinkStatus &status);
    void onRemoteAction(const QueueClient &client, const QString &what, bool ok, const QString &error);

private:
    void add(const ConsoleLine &line);

    Clock clock;
    bool sendingTypedBytes = false;
};
