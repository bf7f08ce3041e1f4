#pragma once

#include "NetCard.h"
#include "SimFaults.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

// The command line of matrix-sim.
class SimOptions
{
public:
    enum class Outcome { Run, Help, Error };

    QHostAddress listenAddress{QHostAddress::LocalHost};
    quint16 port = NetCard::DefaultPort;
    QString ptyPath;
    SimFaults faults;

    Outcome parse(const QStringList &arguments);
    // The help or version text after Help, the reason after Error.
    QString message() const { return text; }

private:
    QString text;
};
