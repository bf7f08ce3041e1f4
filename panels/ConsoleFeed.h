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
// reach the device, link events and notices, and every refusal a panel announces; traffic names
// the link it went over. It holds no widget; the console and the traffic log file both take its
// lines.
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
    // The exact bytes the adapter is about to echo as sent: the hex log shows them.
    void takeWireBytes(const QByteArray &bytes);
    void onSent(const QString &text);
    void onReceived(const QByteArray &bytes);
    void onSendFailed(const QString &text, const QString &reason);
    void onLinkStateChanged(const LinkStatus &status);
    void onRemoteAction(const QueueClient &client, const QString &what, bool ok, const QString &error);

private:
    void add(const ConsoleLine &line);
    // The bytes behind an echo: those the adapter reported, or else read back from the echo (a
    // frame's spaced hex, or a command's text).
    QByteArray wireBytesOf(const QString &echo);
    // Traffic goes over the command link: the one opened last that is up.
    ConsoleLine traffic(const ConsoleLine &line) const;

    Clock clock;
    bool sendingTypedBytes = false;
    QByteArray wireBytes;
    bool haveWireBytes = false;
};
