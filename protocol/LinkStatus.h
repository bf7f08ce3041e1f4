#pragma once

#include <QMetaType>
#include <QString>

// The two transports the adapter can hold open at the same time.
enum class LinkKind { Serial, Net };

// Where one transport stands. Failed: an open attempt did not succeed. Lost: an open link went
// down without the operator closing it. Reconnecting: lost, and being opened again in the background.
enum class LinkState { Closed, Up, Failed, Lost, Reconnecting };

// One transport's state as the adapter reports it: which port or address, and why it is down.
struct LinkStatus
{
    LinkKind kind = LinkKind::Serial;
    LinkState state = LinkState::Closed;
    QString target; // "/dev/ttyUSB0" or "192.168.1.10:6800"
    QString reason; // empty while up or closed by the operator

    // Up, or being opened again: the link stays the operator's until closed.
    bool held() const { return state == LinkState::Up || state == LinkState::Reconnecting; }
};

Q_DECLARE_METATYPE(LinkStatus)
