/*
 * Ties one SimDevice to a TCP listener and an optional pseudo-terminal, and prints every report
 * line to standard output. start() opens the listener first, gives the device's network card the
 * address and port actually bound, opens the serial line if asked, and then lists the active
 * faults. Both links share the same device, so a command on either changes the state the other
 * reports. onCardChanged() moves the listener only to a new loopback address.
 */
#include "Simulator.h"

#include "PtyLink.h"
#include "TcpLink.h"

#include <QStringList>

#include <cstdio>

Simulator::Simulator(const SimOptions &simOptions, QObject *parent)
    : QObject(parent)
    , options(simOptions)
    , tcp(new TcpLink(simDevice, simOptions.faults, this))
    , out(stdout)
{
    connect(tcp, SIGNAL(report(QString)), this, SLOT(onReport(QString)));
    // Queued: moving the listener drops the client whose command is still being handled.
    connect(tcp, SIGNAL(cardChanged()), this, SLOT(onCardChanged()), Qt::QueuedConnection);
}

Simulator::~Simulator()
{
    delete pty; // removes the serial link's path before the program ends
}

QString Simulator::listening() const
{
    return TcpLink::endpoint(tcp->address(), tcp->port());
}

bool Simulator::start(QString *error)
{
    if (!tcp->listen(options.listenAddress, options.port, error))
        return false;
    // The card takes the bound port, so with --port 0 it reports the port actually taken rather
    // than 0.
    NetCard card = NetCard::defaults();
    card.ip = tcp->address().toString();
    card.port = tcp->port();
    simDevice.setNetCard(card);
    say(QStringLiteral("matrix-sim: listening on TCP %1 (one client at a time)").arg(listening()));

    if (!options.ptyPath.isEmpty()) {
        pty = new PtyLink(simDevice, options.faults, this);
        // On failure start() returns before the serial link's signals are connected.
        if (!pty->open(options.ptyPath, error))
            return false;
        connect(pty, SIGNAL(report(QString)), this, SLOT(onReport(QString)));
        connect(pty, SIGNAL(cardChanged()), this, SLOT(onCardChanged()), Qt::QueuedConnection);
        say(QStringLiteral("matrix-sim: serial line at %1 (pseudo-terminal %2)").arg(pty->linkPath(), pty->slaveName()));
    }
    say(QStringLiteral("matrix-sim: network card %1").arg(simDevice.netCard().describe()));

    const SimFaults &f = options.faults;
    QStringList faults;
    if (f.delayMs > 0)
        faults << QStringLiteral("%1 ms before each reply").arg(f.delayMs);
    if (f.silent)
        faults << QStringLiteral("no replies");
    if (f.shortReplies)
        faults << QStringLiteral("replies one byte short");
    if (f.garbage)
        faults << QStringLiteral("replies replaced by garbage");
    if (f.dropAfter > 0)
        faults << QStringLiteral("TCP client dropped after %1 commands").arg(f.dropAfter);
    if (!faults.isEmpty())
        say(QStringLiteral("matrix-sim: faults: ") + faults.join(QStringLiteral(", ")));
    return true;
}

void Simulator::say(const QString &line)
{
    out << line << '\n';
    // Each line is flushed at once so that a reader on a pipe sees it immediately.
    out.flush();
}

void Simulator::onReport(const QString &line)
{
    say(line);
}

void Simulator::onCardChanged()
{
    const QString ip = simDevice.netCard().ip;
    const QHostAddress address(ip);
    // A non-loopback address is only stored, and the listener stays where it is.
    if (!address.isLoopback()) {
        say(QStringLiteral("matrix-sim: %1 is not a loopback address: stored only, still listening on %2")
                .arg(ip, listening()));
        return;
    }
    // An unchanged address means there is nothing to move, so the current client is kept.
    if (address == tcp->address())
        return;
    QString error;
    // When the new listener cannot be opened, moveTo() returns false before touching the old
    // listener or the client.
    if (tcp->moveTo(address, &error))
        say(QStringLiteral("matrix-sim: network card moved: listening on TCP %1").arg(listening()));
    else
        say(QStringLiteral("matrix-sim: network card cannot move: %1; still listening on %2").arg(error, listening()));
}
