#include "CtlPlan.h"

const char *const CtlPlan::DefaultBaud = "9600";
const char *const CtlPlan::DefaultTcpPort = "6800";

QString CtlPlan::linkName() const
{
    if (link == SerialLink)
        return serialPort;
    const QString shownHost = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    return shownHost + QLatin1Char(':') + tcpPort;
}
