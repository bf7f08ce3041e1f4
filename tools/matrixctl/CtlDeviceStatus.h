#pragma once

#include "protocol/matrixStatus.h"

#include <QMap>

// What one status exchange read from the device: the wall model, the turn mask (bit n-1 set means
// display address n is turned) and, for each output counted from 0, its input counted from 0.
struct CtlDeviceStatus
{
    matrixStatus wall;
    int turnMask = 0;
    QMap<int, int> routes;
};
