#pragma once

#include "DeviceLink.h"

#include <QSerialPort>

// The serial line: 8 data bits, no parity, one stop bit, no flow control. A line whose device
// vanished (a pulled adapter, a pseudo-terminal whose other end closed) reports read or write
// errors; the port is then closed at once, so nothing keeps polling a dead descriptor.
class SerialLink : public DeviceLink
{
    Q_OBJECT

public:
    explicit SerialLink(QObject *parent = nullptr);

    LinkKind kind() const override { return LinkKind::Serial; }
    void open(const LinkEndpoint &endpoint) override;
    void close() override;
    bool isOpen() const override { return port.isOpen(); }
    bool write(const QByteArray &bytes) override;
    qint64 pendingBytes() const override { return port.bytesToWrite(); }
    QString errorText() const override { return port.errorString(); }

private slots:
    void onReadyRead();
    void onBytesWritten();
    void onError(QSerialPort::SerialPortError error);

private:
    void goDown(const QString &reason);
    QString openFailure(const QString &name) const;

    QSerialPort port;
};
