#pragma once

#include "PairingCodes.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

class AccessGate;

// What the operator hands a tablet to pair it: a code, the page's address, and what stands in the
// way when the page cannot be reached from the room.
class Pairing
{
public:
    // Whether a tablet in the room can open the page.
    enum class Reach { Room, ThisComputerOnly, NotListening };

    struct Offer
    {
        QString code;
        int validSeconds = 0;
        QString url; // the web page as a tablet opens it
        Reach reach = Reach::Room;
    };

    // What a device that tried to pair is told; the token only when it paired.
    struct Result
    {
        enum Status { Paired, BadName, Refused, Blocked, Failed };
        Status status = Failed;
        QString error;
        QByteArray token;
    };

    explicit Pairing(PairingCodes::Clock clock = {}) : codes(std::move(clock)) {}

    // A device at from that shows a code and its name becomes an operator of the client list.
    // Wrong codes count with the address's wrong tokens; the code is used up only when it pairs.
    Result pairDevice(AccessGate &gate, const QHostAddress &from, const QString &code, const QString &name);

    // A new code for the web port listening on address:port (port 0: not listening).
    Offer offer(const QHostAddress &address, quint16 port);
    PairingCodes &pairingCodes() { return codes; }
    // What stands in the way of a tablet, for the service's clients; empty for Room.
    static QString note(Reach reach);

    // The page's address for others: the address listened on, or on every address this
    // machine's first address in the room.
    static QString pageUrl(const QHostAddress &address, quint16 port);

private:
    static QHostAddress roomAddress();

    PairingCodes codes;
};
