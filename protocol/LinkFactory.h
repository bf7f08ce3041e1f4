#pragma once

#include "LinkStatus.h"

class DeviceLink;
class QObject;

// The one place that chooses a transport for a kind of link: a new transport is one more class
// and one more case here.
class LinkFactory
{
public:
    static DeviceLink *create(LinkKind kind, QObject *parent);
};
