#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QString>

// One line of "matrixctl log" for each record of the service's audit log: when, who (with the
// role), what, and whether the device took it.
class CtlLogText
{
    Q_DECLARE_TR_FUNCTIONS(CtlLogText)

public:
    static QString line(const QJsonObject &record);
    // "route input=2 outputs=[1,5]": the command, then its arguments as given.
    static QString what(const QJsonObject &change);
};
