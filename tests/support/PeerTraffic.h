#pragma once

#include "StreamPeer.h"
#include "protocol/protocoladapter.h"

#include <QByteArray>

// What an action put on the adapter's link. A marker text is sent right behind the action; the
// link keeps the order, so once the marker has arrived everything the action wrote is in, and an
// action that wrote nothing leaves exactly the marker. Needs an open link to the peer.
template <typename Action>
QByteArray trafficOf(StreamPeer &peer, Action action)
{
    static const QByteArray marker("<MARK>"); // no leading "0" and no "D": sent unchanged
    peer.clear();
    action();
    protocoladapter::getInstance().sendCommand(QString::fromLatin1(marker));
    for (int size = marker.size(); peer.waitForBytes(size); ++size) {
        const QByteArray all = peer.received();
        if (all.endsWith(marker))
            return all.left(all.size() - marker.size());
        size = all.size();
    }
    return QByteArray("<marker lost>");
}
