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

// How long a client may stay silent before it is given up as stopped or half-open (its machine
// gone without a word): each listener's clients otherwise keep their places until TCP gives up.
// Tests make them shorter.
struct Silence
{
    int videohubMs = 45000;        // nothing at all, not even a ping (controllers ping every 15 s): dropped
    int controlMs = 30000;         // nothing on the control port: pinged ...
    int controlAnswerMs = 15000;   // ... and dropped when nothing comes back within this
    int webSocketMs = 30000;       // a WebSocket pinged after this much silence ...
    int webSocketAnswerMs = 15000; // ... and dropped when its pong does not come within this
    int httpHeaderMs = 10000;      // a request's header not whole within this: answered 408 and closed
};

} // namespace ServiceLimits
