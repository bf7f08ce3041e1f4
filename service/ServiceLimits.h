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

// A client whose unsent bytes, with more, would pass MaxUnsentOutput does not read what it is sent.
constexpr bool overUnsent(qint64 unsent, qint64 more = 0)
{
    return unsent + more > MaxUnsentOutput;
}

// The web port's clients, which may keep a connection open between requests:
constexpr int HttpIdleMs = 30000; // neither finishing a request nor waiting for an answer: the place is given back
constexpr int StalledMs = 5000;   // taking none of the answers left unsent for this long: it does not read them
// After a last response, what the client still sends is read and dropped for this long: closing
// on unread bytes would reset the connection and could lose the response on the way.
constexpr int DrainMs = 2000;

} // namespace ServiceLimits
