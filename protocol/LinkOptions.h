#pragma once

#include "LinkEndpoint.h"
#include "LinkStatus.h"

#include <QCoreApplication>
#include <QString>

// The options that name the switcher's link, read by one set of rules for every program that
// takes them (matrixd, matrixctl): --serial PORT with --baud N, or --tcp HOST[:PORT], and --id N.
// Each program splits its own command line; this says whether what was given names a link.
class LinkOptions
{
    Q_DECLARE_TR_FUNCTIONS(LinkOptions)

public:
    static constexpr int MatrixIdMax = 255; // the ID travels in one byte

    // One option as the command line gave it.
    struct Option
    {
        bool given = false;
        QString value;
        void set(const QString &text) { given = true; value = text; }
    };
    Option serial, baud, tcp, id;

    // Checks the options against each other and each value; false with error() saying what is wrong.
    bool read() { return readLink() && readId(); }
    // The link alone (--serial, --baud, --tcp), or the matrix ID alone (none given is no error).
    bool readLink();
    bool readId();
    QString error() const { return problem; }

    LinkKind kind = LinkKind::Serial;
    LinkEndpoint endpoint; // the port and its baud rate, or the host and its TCP port
    bool idGiven = false;
    int matrixId = 0;

    // HOST, HOST:PORT, [IPV6] or [IPV6]:PORT, or a bare IPv6 address (which takes defaultPort);
    // option names the option in the message. False with the message when the text is none of them.
    static bool readHostPort(const QString &option, const QString &text, int defaultPort, LinkEndpoint &endpoint,
                             QString &error);

    // The baud rates the device takes, as words: "9600 nor 115200" with separator " nor ".
    static QString baudRates(const QString &separator);

private:
    bool readSerial();
    bool fail(const QString &message);

    QString problem;
};
