/*
 * Checks the adapter's command link and, when it is down, refuses through OperatorNotice.
 */
#include "LinkGuard.h"

#include "OperatorNotice.h"
#include "protocol/protocoladapter.h"

bool LinkGuard::commandLinkUp()
{
    const protocoladapter &adapter = protocoladapter::getInstance();
    // Only Up passes; Reconnecting, Lost, Failed and Closed all refuse.
    return adapter.linkStatus(adapter.commandLink()).state == LinkState::Up;
}

bool LinkGuard::require()
{
    if (commandLinkUp())
        return true;
    OperatorNotice::instance().refuse(tr("No link is open: connect first. Nothing was sent."));
    return false;
}
