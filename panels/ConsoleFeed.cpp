#include "ConsoleFeed.h"

#include "LinkText.h"
#include "OperatorNotice.h"
#include "protocol/HexText.h"
#include "protocol/protocoladapter.h"
#include "service/MatrixService.h"

#include <QRegularExpression>

#include <utility>

namespace {

// The adapter hands typed bytes back one character per byte.
QByteArray latin1Bytes(const QString &text)
{
    return text.toLatin1();
}

// How the adapter echoes a frame: two or more upper-case pairs separated by single blanks.
bool isFrameEcho(const QString &echo)
{
    static const QRegularExpression frame(QStringLiteral("^[0-9A-F]{2}( [0-9A-F]{2})+$"));
    return frame.match(echo).hasMatch();
}

} // namespace

ConsoleFeed::ConsoleFeed(QObject *parent, Clock clock)
    : QObject(parent)
    , clock(std::move(clock))
{
    protocoladapter *adapter = &protocoladapter::getInstance();
    // The bytes a command put on the wire come just before its echo.
    connect(adapter, &protocoladapter::bytesSent, this, &ConsoleFeed::takeWireBytes);
    connect(adapter, &protocoladapter::sendData, this, &ConsoleFeed::onSent);
    connect(adapter, &protocoladapter::dataReceived, this, &ConsoleFeed::onReceived);
    connect(adapter, &protocoladapter::sendFailed, this, &ConsoleFeed::onSendFailed);
    connect(adapter, &protocoladapter::linkStateChanged, this, &ConsoleFeed::onLinkStateChanged);
    connect(adapter, &protocoladapter::linkNotice, this, &ConsoleFeed::addNotice);
    connect(&OperatorNotice::instance(), &OperatorNotice::refused, this, &ConsoleFeed::addNotice);
    connect(&MatrixService::panelService().queue(), &CommandQueue::operationDone, this, &ConsoleFeed::onRemoteAction);
}

// What a remote client had the device do, naming the client (the panel's own work shows as sent).
void ConsoleFeed::onRemoteAction(const QueueClient &client, const QString &what, bool ok, const QString &error)
{
    if (client.session == 0)
        return;
    addNotice(ok ? tr("%1: %2").arg(client.name, what) : tr("%1: %2 failed: %3").arg(client.name, what, error));
}

void ConsoleFeed::sendTypedBytes(const QByteArray &bytes)
{
    sendingTypedBytes = true;
    protocoladapter::getInstance().sendBytes(bytes);
    sendingTypedBytes = false;
}

void ConsoleFeed::addNotice(const QString &text)
{
    add(ConsoleLine::notice(clock(), text));
}

void ConsoleFeed::takeWireBytes(const QByteArray &bytes)
{
    wireBytes = bytes;
    haveWireBytes = true;
}

QByteArray ConsoleFeed::wireBytesOf(const QString &echo)
{
    if (haveWireBytes) {
        haveWireBytes = false;
        return wireBytes;
    }
    if (sendingTypedBytes)
        return latin1Bytes(echo);
    return isFrameEcho(echo) ? HexText::hexStringToBytes(echo) : latin1Bytes(echo);
}

ConsoleLine ConsoleFeed::traffic(const ConsoleLine &line) const
{
    return line.onLink(LinkText::kindName(protocoladapter::getInstance().commandLink()));
}

void ConsoleFeed::onSent(const QString &text)
{
    const QByteArray wire = wireBytesOf(text);
    if (sendingTypedBytes)
        add(traffic(ConsoleLine::sentBytes(clock(), wire)));
    else
        add(traffic(ConsoleLine::sentText(clock(), text, wire)));
}

void ConsoleFeed::onReceived(const QByteArray &bytes)
{
    add(traffic(ConsoleLine::received(clock(), bytes)));
}

void ConsoleFeed::onSendFailed(const QString &text, const QString &reason)
{
    haveWireBytes = false; // what the adapter meant to write did not go out
    const QString payload = sendingTypedBytes ? HexText::toHexString(latin1Bytes(text)) : text;
    add(traffic(ConsoleLine::notSent(clock(), payload, reason)));
}

void ConsoleFeed::onLinkStateChanged(const LinkStatus &status)
{
    add(ConsoleLine::notice(clock(), LinkText::describe(status)));
}

void ConsoleFeed::add(const ConsoleLine &line)
{
    emit lineAdded(line);
}
