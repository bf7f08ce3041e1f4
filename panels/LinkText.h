#pragma once

#include "protocol/LinkStatus.h"

#include <QCoreApplication>
#include <QString>

class QFontMetrics;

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
    // The state word first, where a cut line cannot hide it: "up · Serial /dev/ttyUSB0",
    // "link lost: <reason> · Network 10.0.0.5:6800", "closed · Serial".
    static QString stateFirst(const QString &state, const LinkStatus &status);
    // The port or address shortened in the middle to fit width: the last folders go first, the
    // name last ("…/by-id/usb-FTDI-port0", "…/matrix-tty").
    static QString shortTarget(const QString &target, const QFontMetrics &metrics, int width);
    // Where a line puts the port or address, so that it can be shortened alone.
    static QString targetOf(const LinkStatus &status);
};
