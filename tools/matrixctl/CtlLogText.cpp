/*
 * Turns one record of the service's audit log, given as a JSON object, into one line of text:
 * time, who (with role), the change, and its outcome, separated by two spaces.
 */
#include "CtlLogText.h"

#include "CtlReport.h"

#include <QJsonDocument>
#include <QStringList>

QString CtlLogText::line(const QJsonObject &r)
{
    const QString role = r.value(QStringLiteral("role")).toString();
    // With a role, who reads as "name (role)"; without one, the bare "who" value is used. A
    // missing key reads as an empty string.
    const QString who = role.isEmpty() ? r.value(QStringLiteral("who")).toString()
                                       : tr("%1 (%2)").arg(r.value(QStringLiteral("who")).toString(), role);
    // A record with no "ok" key reads as false, so it prints as "failed: " followed by its "error"
    // value, which may be empty.
    const QString outcome = r.value(QStringLiteral("ok")).toBool()
                                ? tr("ok")
                                : tr("failed: %1").arg(r.value(QStringLiteral("error")).toString());
    // Clients name themselves and their changes: what reaches a terminal is escaped.
    return CtlReport::escaped(QStringLiteral("%1  %2  %3  %4")
                                  .arg(r.value(QStringLiteral("time")).toString(), who,
                                       what(r.value(QStringLiteral("what")).toObject()), outcome));
}

QString CtlLogText::what(const QJsonObject &change)
{
    // The "cmd" value comes first; the other keys follow in QJsonObject's sorted key order, as
    // key=value.
    QStringList parts{change.value(QStringLiteral("cmd")).toString()};
    for (auto it = change.begin(); it != change.end(); ++it) {
        if (it.key() == QLatin1String("cmd"))
            continue;
        const QJsonValue v = it.value();
        QString text;
        // Strings are shown bare, arrays and objects as compact JSON, and numbers, booleans and
        // null through QVariant. For example, {"cmd":"route","input":2,"outputs":[1,5]} gives
        // "route input=2 outputs=[1,5]".
        if (v.isString())
            text = v.toString();
        else if (v.isArray())
            text = QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
        else if (v.isObject())
            text = QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
        else
            text = v.toVariant().toString();
        parts << QStringLiteral("%1=%2").arg(it.key(), text);
    }
    return parts.join(QLatin1Char(' '));
}
