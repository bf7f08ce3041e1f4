#pragma once

#include "CtlPlan.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The operator's names for the inputs and outputs, as the panel shows them: AliasConfig.ini in the
// working folder when matrixctl holds the link itself, the service's state when a service does.
// A name stands for a port when it is the port's name exactly, else when it is the start of one
// port's name only, letter case aside.
class CtlPortNames
{
    Q_DECLARE_TR_FUNCTIONS(CtlPortNames)

public:
    static CtlPortNames fromAliasFile();
    // The "inputs" and "outputs" of a service's state message; where: the service, for messages.
    static CtlPortNames fromState(const QJsonObject &state, const QString &where);

    // Ports count from 0; empty when the port has no name.
    QString inputName(int input) const { return inputs.value(input); }
    QString outputName(int output) const { return outputs.value(output); }
    // The name the operator gave, or empty while the port has its default name (or none).
    QString ownInputName(int input) const;
    QString ownOutputName(int output) const;
    void rename(bool input, int port, const QString &name);
    // The port counted from 1, with the operator's name beside it when there is one:
    // "2 (Stage camera)", or "2".
    QString shownInput(int input) const;
    QString shownOutput(int output) const;

    // Puts the port in place of every name in the plan's commands; the first name that stands for
    // no port, or for several, gives the message (and the plan is not to run).
    QString resolve(CtlPlan &plan) const;
    // The names of the device's inputs or outputs, one a line, for the shell's completion.
    QString listing(bool input) const;

private:
    // The ports a name may stand for, by the first rule any port's name meets.
    QList<int> candidates(bool input, const QString &name) const;
    // The port a name stands for (from 0), or -1 with the reason in error.
    int find(bool input, const QString &name, QString &error) const;
    const QStringList &names(bool input) const { return input ? inputs : outputs; }

    QStringList inputs;
    QStringList outputs;
    QString source; // where the names come from, for messages
};
