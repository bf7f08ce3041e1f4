#include "SerialLink.h"

#include "SerialPortNames.h"

SerialLink::SerialLink(QObject *parent) : DeviceLink(parent)
{
    port.setReadBufferSize(ReadChunkSize);
    connect(&port, &QSerialPort::readyRead, this, &SerialLink::onReadyRead);
    connect(&port, &QSerialPort::bytesWritten, this, &SerialLink::onBytesWritten);
    connect(&port, &QSerialPort::errorOccurred, this, &SerialLink::onError);
}

void SerialLink::open(const LinkEndpoint &endpoint)
{
    port.close();
    port.setPortName(endpoint.address);
    port.setBaudRate(endpoint.number, QSerialPort::AllDirections);
    if (!port.open(QIODevice::ReadWrite)) {
        emit openFailed(openFailure(endpoint.address));
        return;
    }
    port.setDataBits(QSerialPort::Data8);
    port.setStopBits(QSerialPort::OneStop);
    port.setParity(QSerialPort::NoParity);
    port.setFlowControl(QSerialPort::NoFlowControl);
    emit opened();
}

// The port's own wording of a port that another program holds (through its lock file or its
// exclusive open) is a "permission error", which sends the operator after group memberships
// that are in order: a port this user may read and write is in use.
QString SerialLink::openFailure(const QString &name) const
{
    const bool heldByAnother = port.error() == QSerialPort::PermissionError && !SerialPortNames::access(name).denied;
    if (heldByAnother)
        return tr("%1 is in use by another program").arg(name);
    return port.errorString();
}

void SerialLink::close()
{
    if (!port.isOpen())
        return;
    port.clear(QSerialPort::AllDirections);
    port.close();
}

bool SerialLink::write(const QByteArray &bytes)
{
    if (!port.isOpen())
        return false;
    // A zero-time poll takes in what the line reported since the last event (a hang-up among it),
    // so bytes are not handed to a line that is already known to be dead.
    port.waitForReadyRead(0);
    if (!port.isOpen())
        return false;
    return port.write(bytes) == bytes.size();
}

void SerialLink::onReadyRead()
{
    while (port.isOpen() && port.bytesAvailable() > 0)
        emit bytesReceived(port.read(ReadChunkSize));
}

void SerialLink::onBytesWritten()
{
    if (port.bytesToWrite() == 0)
        emit drained();
}

void SerialLink::onError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::UnknownError:
        // A port that vanishes (unplugged, its driver or the pseudo-terminal's other end gone)
        // reports one of these, whose own text ("Unknown error", an ioctl's) says nothing useful.
        if (port.isOpen())
            goDown(tr("the device was unplugged or is gone"));
        break;
    case QSerialPort::WriteError:
        if (port.isOpen())
            goDown(port.errorString());
        break;
    default:
        break;
    }
}

void SerialLink::goDown(const QString &reason)
{
    port.close();
    emit lost(reason);
}
