#pragma once

#include "CtlPortNames.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QString>

// One line of "matrixctl watch" for each message of the service: what changed, and who made it.
class CtlWatchText
{
    Q_DECLARE_TR_FUNCTIONS(CtlWatchText)

public:
    // Routes name their ports beside the numbers, as names holds them.
    static QString line(const QJsonObject &message, const CtlPortNames &names = CtlPortNames());

private:
    static QString routes(const QJsonObject &message, const CtlPortNames &names);
    static QString link(const QJsonObject &link);
    static QString wall(const QJsonObject &wall);
};
