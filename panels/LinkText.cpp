/*
 * Builds the wording for a LinkStatus. kindName and stateText give the pieces, and targetOf drops
 * the port of a closed link. describe puts the transport first, while stateFirst puts the state
 * first. shortTarget trims only the path and keeps its trailing folders longest.
 */
#include "LinkText.h"

#include <QFontMetrics>
#include <QStringList>

namespace {

// "what: reason", or just "what" when the transport gave no reason.
QString withReason(const QString &what, const QString &reason)
{
    return reason.isEmpty() ? what : QStringLiteral("%1: %2").arg(what, reason);
}

} // namespace

QString LinkText::kindName(LinkKind kind)
{
    return kind == LinkKind::Serial ? tr("Serial") : tr("Network");
}

QString LinkText::stateText(const LinkStatus &status)
{
    switch (status.state) {
    case LinkState::Up: return tr("up");
    case LinkState::Failed: return withReason(tr("link failed to open"), status.reason);
    case LinkState::Lost: return withReason(tr("link lost"), status.reason);
    case LinkState::Reconnecting: return withReason(tr("reconnecting"), status.reason);
    case LinkState::Closed: break;
    }
    return tr("closed");
}

// A closed link names no port: it is not tied to one any more.
QString LinkText::targetOf(const LinkStatus &status)
{
    return status.state == LinkState::Closed ? QString() : status.target;
}

QString LinkText::describe(const LinkStatus &status)
{
    const QString target = targetOf(status);
    const QString who = target.isEmpty() ? kindName(status.kind)
                                         : QStringLiteral("%1 %2").arg(kindName(status.kind), target);
    return QStringLiteral("%1: %2").arg(who, stateText(status));
}

QString LinkText::stateFirst(const QString &state, const LinkStatus &status)
{
    const QString target = targetOf(status);
    const QString who = target.isEmpty() ? kindName(status.kind)
                                         : QStringLiteral("%1 %2").arg(kindName(status.kind), target);
    // The middle dot comes after the state, so a line cut at its end still shows the state.
    return QStringLiteral("%1 \u00b7 %2").arg(state, who);
}

QString LinkText::shortTarget(const QString &target, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(target) <= width)
        return target;
    // A path with no slash gives one part, so the loop does not run and it is elided in the middle
    // at once.
    const QStringList parts = target.split(QLatin1Char('/'));
    // Tries the tails that cut least first. For a/b/c, keep 2 gives "…/b/c", then keep 1 gives
    // "…/c". The whole path was already measured above.
    for (int keep = parts.size() - 1; keep >= 1; --keep) {
        const QString tail = QStringLiteral("\u2026/") + parts.mid(parts.size() - keep).join(QLatin1Char('/'));
        if (metrics.horizontalAdvance(tail) <= width)
            return tail;
    }
    // Even the last part alone is too wide, so Qt cuts the whole path in the middle.
    return metrics.elidedText(target, Qt::ElideMiddle, width);
}
