#pragma once

#include "protocol/LinkStatus.h"

#include <QString>

// A link's state as the adapter would report it, for the tests that show one.
inline LinkStatus makeStatus(LinkKind kind, LinkState state, const QString &target, const QString &reason = QString())
{
    LinkStatus status;
    status.kind = kind;
    status.state = state;
    status.target = target;
    status.reason = reason;
    return status;
}
