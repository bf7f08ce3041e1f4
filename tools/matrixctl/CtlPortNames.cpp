/*
 * Holds the operator's names for inputs and outputs, read from the alias file in the current
 * directory or from a service's state. It turns the named ports of a plan into numbers. resolve
 * walks each step's namedPorts and asks find, which takes the first of ever looser matches from
 * candidates. A name that fits no port or several ports gives an error that names where the names
 * came from. A name equal to the default alias counts as no name, both for display and for
 * listing.
 */
#include "CtlPortNames.h"

#include "CtlHelp.h"
#include "CtlReport.h"
#include "settings/AliasStore.h"
#include "settings/DeviceFacts.h"

#include <QDir>
#include <QJsonArray>

#include <functional>

namespace {

int portCount(bool input)
{
    return input ? DeviceFacts::InputCount : DeviceFacts::OutputCount;
}

QStringList textsOf(const QJsonArray &array)
{
    QStringList texts;
    for (const QJsonValue &v : array)
        texts << v.toString();
    return texts;
}

} // namespace

CtlPortNames CtlPortNames::fromAliasFile()
{
    CtlPortNames n;
    AliasStore::readFile(n.inputs, n.outputs);
    // The source text appears in each "no such name" error.
    n.source = tr("%1 in %2").arg(QString::fromLatin1(AliasStore::FileName), QDir::currentPath());
    return n;
}

CtlPortNames CtlPortNames::fromState(const QJsonObject &state, const QString &where)
{
    CtlPortNames n;
    // A non-string entry becomes an empty name, which never matches.
    n.inputs = textsOf(state.value(QStringLiteral("inputs")).toArray());
    n.outputs = textsOf(state.value(QStringLiteral("outputs")).toArray());
    n.source = tr("the service at %1").arg(where);
    return n;
}

QString CtlPortNames::ownInputName(int input) const
{
    const QString name = inputName(input);
    // A default alias is treated as no name, so it is neither shown nor listed.
    return name == AliasStore::defaultInputAlias(input) ? QString() : name;
}

QString CtlPortNames::ownOutputName(int output) const
{
    const QString name = outputName(output);
    return name == AliasStore::defaultOutputAlias(output) ? QString() : name;
}

void CtlPortNames::rename(bool input, int port, const QString &name)
{
    QStringList &list = input ? inputs : outputs;
    // Pads the list with empty names so the port, counted from 0, can be set.
    while (list.size() <= port)
        list << QString();
    list[port] = name;
}

namespace {

QString shown(int port, const QString &name)
{
    // Port 2 named "Cam" shows as "3 (Cam)". Without a name it shows as "3".
    return name.isEmpty() ? QString::number(port + 1) : QStringLiteral("%1 (%2)").arg(port + 1).arg(CtlReport::escaped(name));
}

} // namespace

QString CtlPortNames::shownInput(int input) const
{
    return shown(input, ownInputName(input));
}

QString CtlPortNames::shownOutput(int output) const
{
    return shown(output, ownOutputName(output));
}

QString CtlPortNames::resolve(CtlPlan &plan) const
{
    for (CtlStep &step : plan.steps) {
        for (const CtlStep::NamedPort &named : step.namedPorts) {
            QString error;
            const int port = find(named.input, named.name, error);
            // The first name that cannot be resolved ends the walk, and nothing is sent.
            if (port < 0)
                return QStringLiteral("%1: %2").arg(step.words.value(0), error) + CtlHelp::hintFor(step.words.value(0));
            if (named.input)
                step.numbers[0] = port;
            else
                step.texts[named.index] = QString::number(port + 1);
        }
        // Clearing the list keeps resolve from doing the work twice if it is called again.
        step.namedPorts.clear();
    }
    return QString();
}

// Ever looser: the name exactly, the whole name in any letter case, the start of a name. An empty
// word, the start of every name, stands for none.
QList<int> CtlPortNames::candidates(bool input, const QString &name) const
{
    if (name.isEmpty())
        return {};
    // With the names "Cam" and "camera", "cam" fits only "Cam" at the second tier and resolves.
    // "ca" reaches the third tier, fits both and is ambiguous.
    const std::function<bool(const QString &)> tiers[] = {
        [&](const QString &n) { return n == name; },
        [&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; },
        [&](const QString &n) { return n.startsWith(name, Qt::CaseInsensitive); },
    };
    const QStringList &all = names(input);
    for (const auto &fits : tiers) {
        QList<int> ports;
        // Only real ports with non-empty names are tried, even if the list is longer.
        for (int port = 0; port < portCount(input) && port < all.size(); ++port) {
            if (!all.at(port).isEmpty() && fits(all.at(port)))
                ports << port;
        }
        if (!ports.isEmpty())
            return ports;
    }
    return {};
}

int CtlPortNames::find(bool input, const QString &name, QString &error) const
{
    const QList<int> found = candidates(input, name);
    const QStringList &all = names(input);
    const QString what = input ? tr("input") : tr("output");
    if (found.size() == 1)
        return found.first();
    if (found.isEmpty()) {
        error = tr("no %1 is named \"%2\" (names from %3); nothing was sent").arg(what, CtlReport::escaped(name), source);
        return -1;
    }
    QStringList listed;
    for (int port : found)
        listed << QStringLiteral("%1 \"%2\"").arg(port + 1).arg(CtlReport::escaped(all.at(port)));
    error = tr("%1 \"%2\" may be any of %3; name it more fully or by number; nothing was sent")
                .arg(what, CtlReport::escaped(name), listed.join(QStringLiteral(", ")));
    return -1;
}

QString CtlPortNames::listing(bool input) const
{
    QString text;
    // Only ports with a name of their own are listed, one per line, as the number counted from 1,
    // a tab and the name.
    for (int port = 0; port < portCount(input); ++port) {
        const QString name = input ? ownInputName(port) : ownOutputName(port);
        if (!name.isEmpty())
            text += QStringLiteral("%1\t%2\n").arg(port + 1).arg(CtlReport::escaped(name));
    }
    return text;
}
