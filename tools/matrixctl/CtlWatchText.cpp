/*
 * Turns each JSON message of the service into one line of watch text. line picks the form from the
 * message's class field and hands the link, wall and routes parts to the three private helpers; a
 * state message puts all three on one line. Text that comes from clients or the device passes
 * through CtlReport::escaped before it is printed. Changes of routes, names, locks and the wall
 * end with the origin in brackets when the message carries one.
 */
#include "CtlWatchText.h"

#include "CtlReport.h"

#include <QJsonArray>
#include <QStringList>

// An unknown or missing class gives an empty string. The state and link forms never add the
// origin.
QString CtlWatchText::line(const QJsonObject &m, const CtlPortNames &names)
{
    const QString kind = m.value(QStringLiteral("class")).toString();
    // What the service passes on from its clients and the device reaches a terminal: escaped.
    const QString origin = CtlReport::escaped(m.value(QStringLiteral("origin")).toString());
    // An empty origin adds nothing, so a change the device made shows no brackets.
    const QString by = origin.isEmpty() ? QString() : tr(" (by %1)").arg(origin);
    if (kind == QLatin1String("state"))
        return tr("state: %1; %2; %3").arg(link(m.value(QStringLiteral("link")).toObject()), routes(m, names),
                                           wall(m.value(QStringLiteral("wall")).toObject()));
    if (kind == QLatin1String("routes"))
        return routes(m, names) + by;
    if (kind == QLatin1String("label"))
        return tr("name: %1 %2 is \"%3\"%4")
            .arg(m.value(QStringLiteral("kind")).toString())
            .arg(m.value(QStringLiteral("port")).toInt())
            .arg(CtlReport::escaped(m.value(QStringLiteral("name")).toString()), by);
    if (kind == QLatin1String("lock"))
        return tr("lock: output %1 %2%3")
            .arg(m.value(QStringLiteral("output")).toInt())
            .arg(CtlReport::escaped(m.value(QStringLiteral("lock")).toString()), by);
    if (kind == QLatin1String("wall"))
        return wall(m.value(QStringLiteral("wall")).toObject()) + by;
    if (kind == QLatin1String("link"))
        return link(m.value(QStringLiteral("link")).toObject());
    return QString();
}

QString CtlWatchText::routes(const QJsonObject &m, const CtlPortNames &names)
{
    // The message's port numbers count from 1, while CtlPortNames is indexed from 0, hence the - 1
    // below. For example, output 3 fed by input 1 asks shownOutput(2) and shownInput(0).
    QStringList items;
    // The whole list counts as reported only if every route says so; a single unreported route
    // makes the line say "assumed". An empty list stays "reported".
    bool reported = true;
    for (const QJsonValue &v : m.value(QStringLiteral("routes")).toArray()) {
        const QJsonObject r = v.toObject();
        items << QStringLiteral("%1←%2").arg(names.shownOutput(r.value(QStringLiteral("output")).toInt() - 1),
                                             names.shownInput(r.value(QStringLiteral("input")).toInt() - 1));
        reported = reported && r.value(QStringLiteral("reported")).toBool();
    }
    return tr("routes (output←input, %1): %2").arg(reported ? tr("reported") : tr("assumed"), items.join(QLatin1Char(' ')));
}

QString CtlWatchText::link(const QJsonObject &l)
{
    // A blank reason leaves out the brackets entirely. Target, state and reason are all escaped,
    // because they come from the device side.
    const QString reason = CtlReport::escaped(l.value(QStringLiteral("reason")).toString());
    return tr("device link %1 %2%3")
        .arg(CtlReport::escaped(l.value(QStringLiteral("target")).toString()),
             CtlReport::escaped(l.value(QStringLiteral("state")).toString()),
             reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
}

QString CtlWatchText::wall(const QJsonObject &w)
{
    // Missing fields print as 0, which is toInt's default.
    return tr("wall %1 × %2, gaps %3/%4")
        .arg(w.value(QStringLiteral("rows")).toInt())
        .arg(w.value(QStringLiteral("columns")).toInt())
        .arg(w.value(QStringLiteral("rowGap")).toInt())
        .arg(w.value(QStringLiteral("columnGap")).toInt());
}
