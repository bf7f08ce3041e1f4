#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

// The networks whose Videohub clients may change the matrix, as "CIDR[,CIDR…]" ("192.168.1.0/24,
// 127.0.0.0/8"; a bare address is that one host). The protocol carries no credentials, so the
// address is all there is to go by. Unless told otherwise, loopback only.
class AllowList
{
public:
    static constexpr const char *LoopbackOnly = "127.0.0.0/8,::1/128";

    AllowList();

    // False, with error() naming the entry, when any entry is not a network; the list is then
    // left as it was (never emptied, never opened to all).
    bool parse(const QString &text);
    QString error() const { return problem; }
    bool allows(const QHostAddress &address) const;
    // The networks as given, for the log.
    QString text() const { return given; }

private:
    using Subnet = QPair<QHostAddress, int>;
    static bool readEntry(const QString &entry, Subnet &subnet);
    static bool wholeAddress(const QString &text, QHostAddress &address);

    QList<Subnet> subnets;
    QString given;
    QString problem;
};
