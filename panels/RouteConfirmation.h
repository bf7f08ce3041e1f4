#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// A route frame carries every output. When the device's routes could not be read on a link, the
// outputs the operator did not aim at go out as the panel holds them: this names what that sets
// and asks before anything is sent.
class RouteConfirmation
{
    Q_DECLARE_TR_FUNCTIONS(RouteConfirmation)

public:
    // One line per source, in output order, for the outputs of table (output -> input, both from 0)
    // that are not targeted: "Outputs 2–15 will be set to Input1." sourceName names an input.
    static QStringList changes(const QMap<int, int> &table, const QList<int> &targeted,
                               const std::function<QString(int)> &sourceName);
    // Numbers counted from 1, ascending, as runs: "2–15", "1–4, 6, 8–16".
    static QString runs(const QList<int> &numbers);
    // Asks the operator to send anyway; true when they did.
    static bool ask(QWidget *parent, const QStringList &changes);
};
