#include "ConsoleFeed.h"

#include "LinkText.h"
#include "OperatorNotice.h"
#include "protocol/HexText.h"
#include "protocol/protocoladapter.h"
#include "service/MatrixService.h"

#include <utility>

namespace {

// The adapter hands typed bytes back one character per byte.
QByteArray latin1Bytes(const QString &text)
{
    return text.toLatin1();
}

} // namespace

ConsoleFeed::ConsoleFeed(QObject *parent, Clock clock)
    : QObject(parent)
    , clock(std::move(clock))
{
    protocoladapter *adapter = &protocoladapter::getInstance();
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

void ConsoleFeed::onSent(const QString &text)
{
    if (sendingTypedBytes)
        add(ConsoleLine::sentBytes(clock(), latin1Bytes(text)));
    else
        add(ConsoleLine::sentText(clock(), text));
}

void ConsoleFeed::onReceived(const QByteArray &bytes)
{
    add(ConsoleLine::received(clock(), bytes));
}

void ConsoleFeed::onSendFailed(const QString &text, const QString &reason)
{
    const QString payload = sendingTypedBytes ? HexText::toHexString(latin1Bytes(text)) : text;
    add(ConsoleLine::notSent(clock(), payload, reason));
}

void ConsoleFeed::onLinkStateChanged(const LinkStatus &status)
{
    add(ConsoleLine::notice(clock(), LinkText::describe(status)));
}

void ConsoleFeed::add(const ConsoleLine &line)
{
    emit lineAdded(line);
}
