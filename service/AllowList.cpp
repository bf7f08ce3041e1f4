/*
 * Parses a comma-separated list of addresses and networks into subnets and answers whether a
 * client's address falls in one of them. The constructor starts from LoopbackOnly, and a failed
 * parse() leaves the previous list in place.
 */
#include "AllowList.h"

#include <QStringList>

AllowList::AllowList()
{
    parse(QLatin1String(LoopbackOnly));
}

bool AllowList::parse(const QString &text)
{
    QList<Subnet> read;
    const QStringList entries = text.split(QLatin1Char(','));
    for (const QString &raw : entries) {
        const QString entry = raw.trimmed();
        Subnet subnet;
        if (!readEntry(entry, subnet)) {
            problem = entry.isEmpty() ? QStringLiteral("an empty entry in \"%1\"").arg(text)
                                      : QStringLiteral("\"%1\" is not an address or a network (ADDRESS/PREFIX)").arg(entry);
            return false;
        }
        read.append(subnet);
    }
    // The new list replaces the old only after every entry has been read, so one bad entry keeps
    // the old subnets.
    subnets = read;
    given = text.trimmed();
    problem.clear();
    return true;
}

// "ADDRESS/PREFIX" or a whole address.
bool AllowList::readEntry(const QString &entry, Subnet &subnet)
{
    QHostAddress address;
    if (wholeAddress(entry, address)) {
        // A bare address is one host: prefix 32 for IPv4, 128 for IPv6.
        subnet = {address, address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
        return true;
    }
    const int slash = entry.indexOf(QLatin1Char('/'));
    if (slash < 0 || !wholeAddress(entry.left(slash), address))
        return false;
    subnet = QHostAddress::parseSubnet(entry);
    return subnet.second >= 0;
}

// An IPv4 address in all four parts: QHostAddress, as inet_aton, would take "10" for 0.0.0.10 and
// "192.168.1" for 192.168.0.1, more likely mistakes than what was meant.
bool AllowList::wholeAddress(const QString &text, QHostAddress &address)
{
    // "192.168.1" has two dots and no colon, so it is refused before QHostAddress can read it.
    if (!text.contains(QLatin1Char(':')) && text.count(QLatin1Char('.')) != 3)
        return false;
    return address.setAddress(text);
}

bool AllowList::allows(const QHostAddress &address) const
{
    // A listener on "::" sees IPv4 clients as ::ffff:a.b.c.d.
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    const QHostAddress plain = mapped ? QHostAddress(v4) : address;
    for (const Subnet &subnet : subnets) {
        if (plain.isInSubnet(subnet))
            return true;
    }
    return false;
}
