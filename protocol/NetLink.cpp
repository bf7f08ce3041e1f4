#include "NetLink.h"

NetLink::NetLink(QObject *parent) : DeviceLink(parent)
{
    socket.setReadBufferSize(ReadChunkSize);
    connectTimer.setSingleShot(true);
    connectTimer.setInterval(ConnectTimeoutMs);
    connect(&connectTimer, &QTimer::timeout, this, &NetLink::onConnectTimeout);
    connect(&socket, &QTcpSocket::connected, this, &NetLink::onConnected);
    connect(&socket, &QTcpSocket::disconnected, this, &NetLink::onDisconnected);
    connect(&socket, &QTcpSocket::errorOccurred, this, &NetLink::onError);
    connect(&socket, &QTcpSocket::readyRead, this, &NetLink::onReadyRead);
    connect(&socket, &QTcpSocket::bytesWritten, this, &NetLink::onBytesWritten);
}

void NetLink::open(const LinkEndpoint &endpoint)
{
    up = false;
    closing = false;
    socket.abort();
    connecting = true;
    connectTimer.start();
    socket.connectToHost(endpoint.address, static_cast<quint16>(endpoint.number), QIODevice::ReadWrite,
                         QAbstractSocket::AnyIPProtocol);
}

void NetLink::close()
{
    connectTimer.stop();
    up = false;
    connecting = false;
    closing = false;
    socket.abort();
}

void NetLink::closeGracefully()
{
    connectTimer.stop();
    up = false;
    connecting = false;
    closing = true;
    socket.disconnectFromHost();
    if (socket.state() == QAbstractSocket::UnconnectedState) {
        closing = false;
        emit closed();
    }
}

bool NetLink::write(const QByteArray &bytes)
{
    if (!up)
        return false;
    takeInPeerClose();
    if (!up)
        return false;
    return socket.write(bytes) == bytes.size();
}

// Zero-time polls take in a close or reset the peer sent since the last event, so bytes are not
// handed to a connection that is already known to be gone. A close that follows bytes is seen only
// once those are read, so the polls go on while they find bytes, a few chunks at most: a peer that
// keeps sending cannot hold the write up.
void NetLink::takeInPeerClose()
{
    for (int poll = 0; poll < ClosePolls && up && socket.waitForReadyRead(0); ++poll) {
    }
}

void NetLink::onConnected()
{
    connectTimer.stop();
    connecting = false;
    up = true;
    emit opened();
}

void NetLink::onDisconnected()
{
    if (closing) {
        closing = false;
        emit closed();
        return;
    }
    if (!up)
        return;
    up = false;
    const QString reason = socket.error() == QAbstractSocket::UnknownSocketError
        ? tr("the device closed the connection")
        : socket.errorString();
    socket.abort();
    emit lost(reason);
}

void NetLink::onError(QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::SocketTimeoutError)
        return; // the zero-time poll in write found nothing: not a fault
    if (connecting) {
        connectTimer.stop();
        connecting = false;
        const QString reason = socket.errorString();
        socket.abort();
        emit openFailed(reason);
        return;
    }
    if (closing || !up)
        return;
    up = false;
    const QString reason = socket.errorString();
    socket.abort();
    emit lost(reason);
}

void NetLink::onReadyRead()
{
    while (socket.bytesAvailable() > 0)
        emit bytesReceived(socket.read(ReadChunkSize));
}

void NetLink::onBytesWritten()
{
    if (socket.bytesToWrite() == 0)
        emit drained();
}

void NetLink::onConnectTimeout()
{
    if (!connecting)
        return;
    connecting = false;
    socket.abort();
    emit openFailed(tr("no answer from the device within %1 ms").arg(ConnectTimeoutMs));
}
