#pragma once

#include "CtlStep.h"

#include <QList>
#include <QString>

// Everything a matrixctl run will do, checked before anything is sent: the link, the options and
// the commands in order.
struct CtlPlan
{
    // ServerLink: a running service (matrixd, or the panel with remote control on) holds the
    // device; host and tcpPort name its control port.
    enum Link { NoLink, SerialLink, TcpLink, ServerLink };

    static const char *const DefaultBaud;
    static const char *const DefaultTcpPort;

    Link link = NoLink;
    QString serialPort;
    QString baud = QString::fromLatin1(DefaultBaud);
    QString host;
    QString tcpPort = QString::fromLatin1(DefaultTcpPort);

    bool idGiven = false;
    int id = 0;
    bool json = false;
    bool verbose = false;
    bool assumeRoutes = false; // send routes even when the device's own could not be read
    bool once = false;         // watch: end when the service goes away instead of waiting for it
    QString tokenFile;         // ServerLink: the token to show the service (else MATRIXD_TOKEN)

    QList<CtlStep> steps;

    // The port or address as the operator named it, for messages.
    QString linkName() const;
};
