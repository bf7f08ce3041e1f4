#pragma once

#include "FrameReader.h"
#include "SimFaults.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QTimer>

class SimDevice;

// One link's conversation with the device: bytes in, replies out. It cuts the link's stream into
// commands, ends a text when the line stays idle for a short gap, hands each command to the device
// and plays the configured faults on the replies. The transport (TCP client, pseudo-terminal or a
// test) feeds receive() and writes what reply() carries.
class SimLink : public QObject
{
    Q_OBJECT

public:
    // A text command has no end mark; the panel writes it in one go, so a short silence ends it.
    static constexpr int TextIdleMs = 40;

    SimLink(const QString &name, SimDevice &device, const SimFaults &faults, QObject *parent = nullptr);

    void receive(const QByteArray &bytes);
    // Ends a waiting text at once, as the idle gap would.
    void endText();
    int commandCount() const { return commands; }

signals:
    void reply(const QByteArray &bytes);
    void report(const QString &line);
    void cardChanged();
    // The client is to be dropped (after the configured number of commands); its last reply,
    // if any, has gone out.
    void dropRequested();

private slots:
    void onIdle();
    void doSendNext();

private:
    struct Outgoing
    {
        QByteArray bytes;
        bool drop;
    };
    void handle(const QList<FrameReader::Item> &items);
    QByteArray garbled(const QByteArray &reply);
    void queue(const QByteArray &bytes, bool drop);
    void send(const Outgoing &out);

    QString name;
    SimDevice &device;
    SimFaults faults;
    FrameReader reader;
    QTimer idleTimer;
    QList<Outgoing> delayed;
    QRandomGenerator noise; // the garbage fault's bytes, the same on every run
    int commands = 0;
    bool dropping = false;
};
