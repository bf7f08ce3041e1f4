#pragma once

#include "protocol/LinkStatus.h"

#include <QCoreApplication>
#include <QString>

// The words for a link's state, shared by the link indicator and the console so that both say
// the same thing about the same event.
class LinkText
{
    Q_DECLARE_TR_FUNCTIONS(LinkText)

public:
    static QString kindName(LinkKind kind);
    // "up", "link lost: <reason>", "link failed to open: <reason>", ...
    static QString stateText(const LinkStatus &status);
    // "Serial /dev/ttyUSB0: link lost: <reason>"; a closed link names no target.
    static QString describe(const LinkStatus &status);
};
