/*
 * Builds a new transport for a link kind, owned by parent; a kind without a case gives null.
 */
#include "LinkFactory.h"

#include "NetLink.h"
#include "SerialLink.h"

DeviceLink *LinkFactory::create(LinkKind kind, QObject *parent)
{
    switch (kind) {
    case LinkKind::Serial:
        return new SerialLink(parent);
    case LinkKind::Net:
        return new NetLink(parent);
    }
    return nullptr;
}
