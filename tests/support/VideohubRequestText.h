/*
 * Renders a parsed request as one line whose form depends on its kind, and joins a list of such
 * lines with "; ".
 */
#pragma once

#include "service/VideohubHeaders.h"
#include "service/VideohubRequest.h"

#include <QList>
#include <QString>
#include <QStringList>

// A request as one line of text, so that suites compare what the parser gave with what they
// expect in one comparison: "ROUTE 7>2,8>3", "IN 0=VTR 1", "LOCK 3O", "DUMP OUTPUT LABELS:", "PING", "NAK".
inline QString videohubRequestText(const VideohubRequest &r)
{
    using Kind = VideohubRequest::Kind;
    QStringList parts;
    switch (r.kind) {
    case Kind::Ping:
        return QStringLiteral("PING");
    case Kind::Malformed:
        return QStringLiteral("NAK");
    case Kind::Dump:
        return QStringLiteral("DUMP ") + QString::fromLatin1(VideohubHeaders::name(r.block));
    case Kind::Routes:
        // Pairs follow the iteration order of r.routes: entries 7->2 and 8->3 give "ROUTE
        // 7>2,8>3".
        for (auto it = r.routes.cbegin(); it != r.routes.cend(); ++it)
            parts << QStringLiteral("%1>%2").arg(it.key()).arg(it.value());
        return QStringLiteral("ROUTE ") + parts.join(QLatin1Char(','));
    case Kind::InputLabels:
    case Kind::OutputLabels:
        for (auto it = r.labels.cbegin(); it != r.labels.cend(); ++it)
            parts << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
        // Two output labels give "OUT 0=Cam A|1=Cam B".
        return (r.kind == Kind::InputLabels ? QStringLiteral("IN ") : QStringLiteral("OUT ")) + parts.join(QLatin1Char('|'));
    case Kind::Locks:
        for (auto it = r.locks.cbegin(); it != r.locks.cend(); ++it)
            parts << QStringLiteral("%1%2").arg(it.key()).arg(QLatin1Char(it.value()));
        return QStringLiteral("LOCK ") + parts.join(QLatin1Char(','));
    }
    // Reached only for a kind value that none of the cases above name; it yields an empty line.
    return QString();
}

inline QString videohubRequestsText(const QList<VideohubRequest> &requests)
{
    QStringList lines;
    for (const VideohubRequest &r : requests)
        lines << videohubRequestText(r);
    // An empty list gives an empty string.
    return lines.join(QStringLiteral("; "));
}
