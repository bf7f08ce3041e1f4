#pragma once

#include <QString>

class QTextStream;

// matrixd --pair: asks the service running on this machine (through its local socket) for a
// pairing code, and prints it with the page's address and the address's QR code.
class PairCommand
{
public:
    // socketName: the service of one device; empty: the one service that runs, if only one does.
    static int run(const QString &socketName, QTextStream &out, QTextStream &err);

private:
    static QString findService(const QString &socketName, QString &error);
};
