#pragma once

#include <QtGlobal>

// Bounds every listener keeps, whatever its clients send or fail to read.
namespace ServiceLimits {

constexpr int MaxClients = 64;                  // per listener
constexpr qint64 MaxUnreadInput = 64 * 1024;    // a client's bytes not yet parsed (no line end)
constexpr qint64 MaxUnsentOutput = 1024 * 1024; // a client's bytes the socket has not sent yet
constexpr int MaxLineLength = 16 * 1024;        // one request line
constexpr int MaxQueued = 1000;                 // operations waiting for the device, all clients
constexpr int MaxWaitingRequests = 100000;      // requests behind them (routes merge into one frame)

} // namespace ServiceLimits
