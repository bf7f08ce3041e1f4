#include "LinkText.h"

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

QString LinkText::describe(const LinkStatus &status)
{
    // A closed link names no port: it is not tied to one any more.
    const QString who = status.target.isEmpty() || status.state == LinkState::Closed
        ? kindName(status.kind)
        : QStringLiteral("%1 %2").arg(kindName(status.kind), status.target);
    return QStringLiteral("%1: %2").arg(who, stateText(status));
}
