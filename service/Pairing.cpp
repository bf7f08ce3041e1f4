/*
 * Issues pairing codes with the address a tablet should open, and turns a code plus a name into a
 * new operator client. offer combines a code from codes with pageUrl's address and a Reach saying
 * whether a tablet can get there. pairDevice checks the gate's block on the sender first, then the
 * name, and only then redeems the code, so a bad name leaves the code usable. Each wrong or
 * voiding code is noted against the sender through the gate.
 */
#include "Pairing.h"

#include "AccessGate.h"
#include "ServiceLog.h"
#include "WebAccess.h"

#include <QNetworkInterface>
#include <QObject>
#include <QUrl>

#include <algorithm>
#include <cmath>

Pairing::Offer Pairing::offer(const QHostAddress &address, quint16 port)
{
    Offer offer;
    const PairingCodes::Code code = codes.issue();
    offer.code = code.digits;
    // Whole seconds, truncated: 119999 ms left reads as 119.
    offer.validSeconds = int((code.expiresAt - codes.now()) / 1000);
    offer.url = pageUrl(address, port);
    // Port 0 means the web server is not listening, whatever the address.
    offer.reach = port == 0 ? Reach::NotListening : WebAccess::isLoopbackAddress(address) ? Reach::ThisComputerOnly : Reach::Room;
    return offer;
}

QString Pairing::note(Reach reach)
{
    switch (reach) {
    case Reach::NotListening: return QObject::tr("The web port is not open: start the service's listeners first.");
    case Reach::ThisComputerOnly:
        return QObject::tr("The web port listens on this computer only: a tablet reaches it once the service listens on "
                           "the room's network (matrixd --listen, or remoteListen in the panel's AppConfig.ini).");
    case Reach::Room: break;
    }
    return QString();
}

QString Pairing::pageUrl(const QHostAddress &address, quint16 port)
{
    QHostAddress shown = address;
    // A wildcard address is no place to send a tablet, so a concrete address of this machine is
    // shown instead.
    if (address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6 || address == QHostAddress::Any)
        shown = roomAddress();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(shown.toString());
    // -1 leaves the port out of the URL.
    url.setPort(port == 0 ? -1 : port);
    url.setPath(QStringLiteral("/"));
    return url.toString();
}

// The first address of an interface that is up and not the loopback: IPv4 first, since tablets
// type and scan it more often.
QHostAddress Pairing::roomAddress()
{
    QHostAddress v6;
    for (const QNetworkInterface &card : QNetworkInterface::allInterfaces()) {
        if (!(card.flags() & QNetworkInterface::IsUp) || (card.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : card.addressEntries()) {
            const QHostAddress a = entry.ip();
            // The first IPv4 address ends the search; the first non-link-local IPv6 address is
            // only held as the fallback.
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                return a;
            if (v6.isNull() && !a.isLinkLocal())
                v6 = a;
        }
    }
    // With no usable interface the page is offered on the local host.
    return v6.isNull() ? QHostAddress(QHostAddress::LocalHost) : v6;
}

Pairing::Result Pairing::pairDevice(AccessGate &gate, const QHostAddress &from, const QString &code, const QString &name)
{
    Result result;
    if (const qint64 blocked = gate.blockedFor(from)) {
        result.status = Result::Blocked;
        // blocked is in milliseconds and rounded up, so 1500 ms reads as 2 s.
        result.error = QObject::tr("too many wrong tries from %1: wait %2 s").arg(from.toString()).arg(std::ceil(blocked / 1000.0));
        return result;
    }
    ClientRegistry &clients = gate.registry();
    clients.catchUp();
    // The name is checked before the code, so a mistyped name does not use the code up.
    const QList<ClientRegistry::Client> known = clients.clients();
    if (!ClientRegistry::isValidName(name)
        || std::any_of(known.cbegin(), known.cend(), [&name](const ClientRegistry::Client &c) { return c.name == name; })) {
        result.status = Result::BadName;
        result.error = ClientRegistry::isValidName(name)
                           ? QObject::tr("a device named \"%1\" is paired already: choose another name").arg(name)
                           : QObject::tr("a device's name is 1 to %1 printable characters").arg(ClientRegistry::NameMaxLength);
        return result;
    }
    // Both a voided and a wrong code count as a wrong secret from this address.
    switch (codes.redeem(code)) {
    case PairingCodes::Outcome::Paired: break;
    case PairingCodes::Outcome::Voided:
        gate.noteWrongSecret(from);
        result.status = Result::Refused;
        result.error = QObject::tr("too many wrong codes: every open code is void; ask for a new one");
        qCWarning(lcService).noquote() << "too many wrong pairing codes (the last from" << from.toString() << "): the open codes are void";
        return result;
    case PairingCodes::Outcome::Wrong:
        gate.noteWrongSecret(from);
        result.status = Result::Refused;
        result.error = QObject::tr("the code is wrong or has expired; ask for a new one");
        return result;
    }
    // On failure add has filled result.error; on success it has filled result.token.
    if (!clients.add(name, AccessRole::Operator, result.token, result.error)) {
        result.status = Result::Failed;
        return result;
    }
    result.status = Result::Paired;
    qCInfo(lcService).noquote() << "paired" << name << "at" << from.toString() << "as an operator";
    return result;
}
