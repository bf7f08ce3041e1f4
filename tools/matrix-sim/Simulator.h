#pragma once

#include "SimDevice.h"
#include "SimOptions.h"

#include <QObject>
#include <QTextStream>

class PtyLink;
class TcpLink;

// The whole simulated switcher: one device behind its TCP listener and, on request, a serial line.
// Prints to standard output where it listens and what it does.
class Simulator : public QObject
{
    Q_OBJECT

public:
    explicit Simulator(const SimOptions &options, QObject *parent = nullptr);
    ~Simulator() override;

    bool start(QString *error);
    const SimDevice &device() const { return simDevice; }

private slots:
    void onReport(const QString &line);
    void onCardChanged();

private:
    void say(const QString &line);
    QString listening() const;

    SimOptions options;
    SimDevice simDevice;
    TcpLink *tcp;
    PtyLink *pty = nullptr;
    QTextStream out;
};
