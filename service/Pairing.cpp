#include "Pairing.h"

#include "WebAccess.h"

#include <QNetworkInterface>
#include <QObject>
#include <QUrl>

Pairing::Offer Pairing::offer(const QHostAddress &address, quint16 port)
{
    Offer offer;
    const PairingCodes::Code code = codes.issue();
    offer.code = code.digits;
    offer.validSeconds = int((code.expiresAt - codes.now()) / 1000);
    offer.url = pageUrl(address, port);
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
    if (address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6 || address == QHostAddress::Any)
        shown = roomAddress();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(shown.toString());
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
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                return a;
            if (v6.isNull() && !a.isLinkLocal())
                v6 = a;
        }
    }
    return v6.isNull() ? QHostAddress(QHostAddress::LocalHost) : v6;
}
