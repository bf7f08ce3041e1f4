#pragma once

#include "SimFaults.h"

#include <QObject>
#include <QString>

class QSocketNotifier;
class SimDevice;
class SimLink;

// The device's serial port: a pseudo-terminal in raw mode whose serial end is reached through a
// symbolic link at a path of the operator's choice, so a serial-port program can open that path.
// The link is removed again when this goes away.
class PtyLink : public QObject
{
    Q_OBJECT

public:
    PtyLink(SimDevice &device, const SimFaults &faults, QObject *parent = nullptr);
    ~PtyLink() override;

    bool open(const QString &linkPath, QString *error);
    QString slaveName() const { return slave; }
    QString linkPath() const { return path; }

signals:
    void report(const QString &line);
    void cardChanged();

private slots:
    void onReadable();
    void onReply(const QByteArray &bytes);

private:
    bool openPseudoTerminal(QString *error);
    bool makeLink(const QString &linkPath, QString *error);
    void close();

    SimDevice &device;
    SimFaults faults;
    SimLink *link = nullptr;
    QSocketNotifier *notifier = nullptr;
    int master = -1;
    int slaveKeeper = -1; // keeps the line up while no program has the serial end open
    QString slave;
    QString path;
};
