#pragma once

#include "LinkEndpoint.h"
#include "LinkStatus.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// One transport to the device, moving raw bytes and saying where it stands. It knows nothing of
// frames, commands or replies. Opening is asynchronous (opened or openFailed follows, possibly
// before open returns); a link that goes down by itself says so once through lost, and is then
// closed. Everything it receives is handed on at once through bytesReceived, in chunks of at most
// ReadChunkSize bytes, so nothing piles up inside the link.
class DeviceLink : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 ReadChunkSize = 4096;

    explicit DeviceLink(QObject *parent = nullptr) : QObject(parent) {}

    virtual LinkKind kind() const = 0;
    virtual void open(const LinkEndpoint &endpoint) = 0;
    // Closes at once; emits nothing. Bytes not yet written are dropped.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Hands the bytes to the transport; false when it did not take all of them (link down, error).
    virtual bool write(const QByteArray &bytes) = 0;
    // Bytes taken by write that have not yet left for the operating system.
    virtual qint64 pendingBytes() const = 0;
    // The transport's own wording of its last error.
    virtual QString errorText() const = 0;
    // Lets what was written leave first, then closes; closed follows (at once by default).
    virtual void closeGracefully()
    {
        close();
        emit closed();
    }

signals:
    void opened();
    void openFailed(QString reason);
    void lost(QString reason);
    void bytesReceived(QByteArray bytes);
    // Everything written so far has left for the operating system.
    void drained();
    void closed();
};
