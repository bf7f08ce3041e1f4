#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QString>

// One line of "matrixctl watch" for each message of the service: what changed, and who made it.
class CtlWatchText
{
    Q_DECLARE_TR_FUNCTIONS(CtlWatchText)

public:
    static QString line(const QJsonObject &message);

private:
    static QString routes(const QJsonObject &message);
    static QString link(const QJsonObject &link);
    static QString wall(const QJsonObject &wall);
};
