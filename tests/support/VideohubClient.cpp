/*
 * Splits the server's byte stream into blocks as readyRead brings it and queues them in arrival
 * order; next(), nextWith(), prelude() and pending() hand them out by advancing one index, taken.
 * Waits turn the event loop with QTest::qWaitFor, which is what delivers readyRead, and a block
 * counts only once its blank line has arrived.
 */
#include "VideohubClient.h"

#include <QTest>

QMap<int, QString> VideohubClient::Block::byPort() const
{
    QMap<int, QString> map;
    for (const QString &item : items) {
        // An item with no space, a leading space or a non-numeric start is skipped; "3 VTR 1"
        // gives 3 -> "VTR 1".
        const int space = item.indexOf(QLatin1Char(' '));
        bool ok = false;
        const int port = item.left(space).toInt(&ok);
        if (space > 0 && ok)
            map.insert(port, item.mid(space + 1));
    }
    return map;
}

VideohubClient::VideohubClient()
{
    QObject::connect(&tcp, &QTcpSocket::readyRead, [this] { readBlocks(); });
}

VideohubClient::~VideohubClient() = default;

bool VideohubClient::connectTo(quint16 port, const QHostAddress &address, const QHostAddress &from)
{
    // Binding first fixes the source address the server sees.
    if (!from.isNull() && !tcp.bind(from))
        return false;
    tcp.connectToHost(address, port);
    (void)QTest::qWaitFor([this] { return tcp.state() == QAbstractSocket::ConnectedState || tcp.state() == QAbstractSocket::UnconnectedState; },
                    WaitMs);
    return isConnected();
}

bool VideohubClient::isConnected() const
{
    return tcp.state() == QAbstractSocket::ConnectedState;
}

void VideohubClient::disconnect()
{
    tcp.disconnectFromHost();
}

bool VideohubClient::waitForDisconnected(int timeoutMs)
{
    return QTest::qWaitFor([this] { return tcp.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
}

void VideohubClient::send(const QByteArray &bytes)
{
    tcp.write(bytes);
    tcp.flush();
}

void VideohubClient::sendBlock(const QString &header, const QStringList &items)
{
    QByteArray text = header.toUtf8() + '\n';
    for (const QString &item : items)
        text += item.toUtf8() + '\n';
    send(text + '\n');
}

VideohubClient::Block VideohubClient::next(int timeoutMs)
{
    // A closed connection brings nothing more.
    (void)QTest::qWaitFor([this] { return taken < blocks.size() || tcp.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    if (taken >= blocks.size())
        return Block();
    return blocks.at(taken++);
}

VideohubClient::Block VideohubClient::nextWith(const QString &header, int timeoutMs)
{
    for (;;) {
        const Block block = next(timeoutMs);
        // An empty header from next() means nothing came in time, and it ends the search too.
        if (block.header.isEmpty() || block.header == header)
            return block;
    }
}

QList<VideohubClient::Block> VideohubClient::prelude(int timeoutMs)
{
    QList<Block> seen;
    for (;;) {
        const Block block = next(timeoutMs);
        // A timeout or closed connection before END PRELUDE: discards the blocks gathered here,
        // though they stay taken.
        if (block.header.isEmpty())
            return {};
        seen.append(block);
        if (block.header == QLatin1String("END PRELUDE:"))
            return seen;
    }
}

QList<VideohubClient::Block> VideohubClient::pending()
{
    // A zero wait lets queued readyRead signals run first, so blocks that have already arrived are
    // included.
    QTest::qWait(0);
    const QList<Block> rest = blocks.mid(taken);
    taken = blocks.size();
    return rest;
}

void VideohubClient::readBlocks()
{
    partial += tcp.readAll();
    int start = 0;
    // Example: partial "A\nb\n\nC" yields lines A and b, then an empty line that closes block {A,
    // [b]}, and leaves "C" for the next read; extra blank lines between blocks add nothing.
    for (int end = partial.indexOf('\n'); end >= 0; end = partial.indexOf('\n', start)) {
        QByteArray line = partial.mid(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty()) {
            current.append(QString::fromUtf8(line));
        } else if (!current.isEmpty()) {
            blocks.append(Block{current.takeFirst(), current});
            current.clear();
        }
    }
    partial.remove(0, start);
}
