#pragma once

#include "DeviceLink.h"

#include <QTcpSocket>
#include <QTimer>

// The TCP link to one of the device's network cards. A connect attempt that neither succeeds nor
// fails within ConnectTimeoutMs is given up. A peer that closes or resets the connection, or a
// write that fails, takes the link down.
class NetLink : public DeviceLink
{
    Q_OBJECT

public:
    static constexpr int ConnectTimeoutMs = 1000;

    explicit NetLink(QObject *parent = nullptr);

    LinkKind kind() const override { return LinkKind::Net; }
    void open(const LinkEndpoint &endpoint) override;
    void close() override;
    bool isOpen() const override { return up; }
    bool write(const QByteArray &bytes) override;
    qint64 pendingBytes() const override { return socket.bytesToWrite(); }
    QString errorText() const override { return socket.errorString(); }

    // Asks the peer to close after what was written has gone.
    void closeGracefully() override;

private slots:
    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void onReadyRead();
    void onBytesWritten();
    void onConnectTimeout();

private:
    static constexpr int ClosePolls = 8;

    void takeInPeerClose();

    QTcpSocket socket;
    QTimer connectTimer;
    bool up = false;
    bool connecting = false;
    bool closing = false;
};
