#pragma once

#include "settings/DeviceFacts.h"

#include <QMap>

// Route tables as the device core keeps them: output k -> input, both counted from 0.
using RouteTable = QMap<int, int>;

// Every output showing the one input.
inline RouteTable uniformRoutes(int input)
{
    RouteTable table;
    for (int k = 0; k < DeviceFacts::OutputCount; ++k)
        table.insert(k, input);
    return table;
}

inline RouteTable withRoutes(RouteTable table, const RouteTable &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        table[it.key()] = it.value();
    return table;
}
