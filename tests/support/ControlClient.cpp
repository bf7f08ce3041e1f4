/*
 * Connects to the service over TCP or a local socket and owns exactly one socket at a time;
 * connecting again replaces the previous one. Incoming bytes are split on newlines into JSON
 * objects kept in messages, with a parallel taken flag for each. take() and the helpers built on
 * it search that list while qWaitFor keeps the event loop turning. After stopReading() nothing
 * more is parsed and the read buffer is shrunk, so data backs up; waitForDisconnected() then
 * drains it unparsed until the connection closes.
 */
#include "ControlClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTcpSocket>
#include <QTest>

namespace {

constexpr int ConnectWaitMs = 5000;

} // namespace

ControlClient::ControlClient() = default;
ControlClient::~ControlClient() = default;

bool ControlClient::connectTcp(quint16 port, const QHostAddress &address, const QHostAddress &from)
{
    auto *tcp = new QTcpSocket;
    // reset() destroys any earlier socket; a failed bind below still leaves this new, unconnected
    // socket as the current one.
    socket.reset(tcp);
    if (!from.isNull() && !tcp->bind(from))
        return false;
    tcp->connectToHost(address, port);
    return QTest::qWaitFor([tcp] { return tcp->state() == QAbstractSocket::ConnectedState; }, ConnectWaitMs);
}

bool ControlClient::connectLocal(const QString &path)
{
    auto *local = new QLocalSocket;
    socket.reset(local);
    local->connectToServer(path);
    return local->waitForConnected(ConnectWaitMs);
}

QString ControlClient::serviceName() const
{
    if (auto *tcp = qobject_cast<QTcpSocket *>(socket.get()))
        return QStringLiteral("control %1:%2").arg(tcp->localAddress().toString()).arg(tcp->localPort());
    return QStringLiteral("control local");
}

void ControlClient::send(const QJsonObject &request)
{
    // Compact JSON plus a newline keeps each message on exactly one line, which is how the service
    // frames them.
    sendRaw(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
}

void ControlClient::sendRaw(const QByteArray &bytes)
{
    socket->write(bytes);
}

void ControlClient::request(int id, const QString &cmd, QJsonObject arguments)
{
    // id and cmd are inserted last, so they overwrite any keys of the same name in arguments.
    arguments.insert(QStringLiteral("id"), id);
    arguments.insert(QStringLiteral("cmd"), cmd);
    send(arguments);
}

void ControlClient::readLines()
{
    // Once reading is off, bytes stay in the socket instead of being parsed.
    if (!reading || !socket)
        return;
    partial += socket->readAll();
    // A tail with no newline stays in partial until the rest arrives; for example, {"a":1}\n{"b"
    // yields one message and leaves {"b waiting.
    for (int end = partial.indexOf('\n'); end >= 0; end = partial.indexOf('\n')) {
        const QByteArray line = partial.left(end);
        partial.remove(0, end + 1);
        // A line that is not an object is kept as an empty object: the test sees it did not match.
        messages << QJsonDocument::fromJson(line).object();
        // taken grows in step with messages, so the two lists always have the same length.
        taken << false;
    }
}

QJsonObject ControlClient::take(const Match &match, int timeoutMs)
{
    int found = -1;
    const auto look = [&] {
        readLines();
        // The search starts from the oldest message, so the earliest untaken match wins.
        for (int i = 0; i < messages.size() && found < 0; ++i) {
            if (!taken.at(i) && (!match || match(messages.at(i))))
                found = i;
        }
        return found >= 0;
    };
    // One look happens before waiting, so a message that has already arrived returns at once
    // without entering qWaitFor.
    if (!look() && !QTest::qWaitFor(look, timeoutMs))
        return QJsonObject();
    taken[found] = true;
    return messages.at(found);
}

QJsonObject ControlClient::takeClass(const QString &kind, int timeoutMs)
{
    return take([kind](const QJsonObject &m) { return m.value(QStringLiteral("class")).toString() == kind; }, timeoutMs);
}

QJsonObject ControlClient::answerTo(int id, int timeoutMs)
{
    return take(
        [id](const QJsonObject &m) {
            return m.value(QStringLiteral("class")).toString() == QLatin1String("answer")
                   && m.value(QStringLiteral("id")).toInt(-1) == id;
        },
        timeoutMs);
}

QList<QJsonObject> ControlClient::received()
{
    readLines();
    return messages;
}

int ControlClient::answerCount(int id)
{
    int count = 0;
    // Taken and untaken answers both count.
    for (const QJsonObject &m : received()) {
        if (m.value(QStringLiteral("class")).toString() == QLatin1String("answer") && m.value(QStringLiteral("id")).toInt(-1) == id)
            ++count;
    }
    return count;
}

void ControlClient::stopReading()
{
    reading = false;
    // A one-byte buffer makes the socket stop draining the kernel, so the service's sends back up.
    setReadBufferSize(1);
}

void ControlClient::setReadBufferSize(qint64 size)
{
    if (auto *tcp = qobject_cast<QAbstractSocket *>(socket.get()))
        tcp->setReadBufferSize(size);
    else if (auto *local = qobject_cast<QLocalSocket *>(socket.get()))
        local->setReadBufferSize(size);
}

bool ControlClient::isConnected() const
{
    if (auto *tcp = qobject_cast<QAbstractSocket *>(socket.get()))
        return tcp->state() == QAbstractSocket::ConnectedState;
    if (auto *local = qobject_cast<QLocalSocket *>(socket.get()))
        return local->state() == QLocalSocket::ConnectedState;
    return false;
}

bool ControlClient::waitForDisconnected(int timeoutMs)
{
    // A size of zero means unlimited, so the backlog can be read through until the close is
    // reached.
    if (!reading)
        setReadBufferSize(0); // a client that stopped reading finds the end behind what piled up
    return QTest::qWaitFor(
        [this] {
            if (reading)
                readLines();
            else
                socket->readAll();
            return !isConnected();
        },
        timeoutMs);
}

QMap<int, int> ControlClient::routesIn(const QJsonObject &message)
{
    QMap<int, int> routes;
    for (const QJsonValue &v : message.value(QStringLiteral("routes")).toArray())
        routes.insert(v[QStringLiteral("output")].toInt(), v[QStringLiteral("input")].toInt());
    return routes;
}
