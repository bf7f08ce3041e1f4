/*
 * Ties the plan's default baud and TCP port to the device facts, and formats the link for
 * messages.
 */
#include "CtlPlan.h"

#include "settings/DeviceFacts.h"

const char *const CtlPlan::DefaultBaud = DeviceFacts::DefaultBaud;
const char *const CtlPlan::DefaultTcpPort = DeviceFacts::DefaultNetPort;

QString CtlPlan::linkName() const
{
    if (link == SerialLink)
        return serialPort;
    // A host containing a colon is bracketed, so "::1" with port 5000 shows as "[::1]:5000".
    const QString shownHost = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return shownHost + QLatin1Char(':') + tcpPort;
}
