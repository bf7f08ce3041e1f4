#include "protocoladapter.h"

#include "CommandBuilder.h"
#include "HexText.h"
#include "settings/SettingsSnapshot.h"

#include <QDebug>
#include <QSerialPort>
#include <QTcpSocket>
#include <QThread>

namespace {

constexpr int SerialLink = 0;
constexpr int NetLink = 1;

// Commands typed with a leading "0" lose it; with matrix ID 0 every capital "D" goes as well.
QString withIdRules(QString command)
{
    if (command.startsWith(QLatin1Char('0')))
        command.remove(0, 1);
    if (settingsSnapshot().id == 0)
        command.remove(QLatin1Char('D'), Qt::CaseSensitive);
    return command;
}

QByteArray withIdRules(QByteArray bytes)
{
    if (bytes.startsWith('0'))
        bytes.remove(0, 1);
    if (settingsSnapshot().id == 0)
        bytes.replace("D", "");
    return bytes;
}

} // namespace

protocoladapter &protocoladapter::getInstance()
{
    static protocoladapter instance;
    return instance;
}

protocoladapter::protocoladapter()
    : serialPort(new QSerialPort)
    , tcpSocket(new QTcpSocket)
    , builder(new CommandBuilder)
{
    tcpSocket->abort();
    for (int k = 0; k < CommandBuilder::OutputCount; ++k)
        routeTable.insert(k, 0);
}

// The port, the socket and the builder live until the process ends.
protocoladapter::~protocoladapter() = default;

bool protocoladapter::isConnected() const { return netConnected || serialConnected; }
bool protocoladapter::isNetConnected() const { return netConnected; }
bool protocoladapter::isSerialConnected() const { return serialConnected; }

bool protocoladapter::openSerial(const QString &portName, const QString &baud)
{
    serialPort->setPortName(portName);
    serialPort->setBaudRate(baud.toInt(nullptr, 10), QSerialPort::AllDirections);
    if (serialPort->open(QIODevice::ReadWrite)) {
        serialPort->setDataBits(QSerialPort::Data8);
        serialPort->setStopBits(QSerialPort::OneStop);
        serialPort->setParity(QSerialPort::NoParity);
        serialPort->setFlowControl(QSerialPort::NoFlowControl);
        connected = true;
        serialConnected = true;
    }
    linkType = SerialLink;
    return connected;
}

bool protocoladapter::closeSerial()
{
    serialPort->clear(QSerialPort::AllDirections);
    serialPort->close();
    connected = false;
    serialConnected = false;
    for (auto it = routeTable.begin(); it != routeTable.end(); ++it)
        it.value() = 0;
    return false;
}

bool protocoladapter::connectNet(const QString &ip, const QString &port)
{
    tcpSocket->abort();
    tcpSocket->connectToHost(ip, static_cast<quint16>(port.toInt(nullptr, 10)), QIODevice::ReadWrite,
                             QAbstractSocket::AnyIPProtocol);
    const bool ok = tcpSocket->waitForConnected(ConnectWaitMs);
    if (!ok)
        qDebug() << tcpSocket->errorString();
    connected = ok;
    netConnected = ok;
    linkType = NetLink;
    return ok;
}

bool protocoladapter::disconnectNet()
{
    tcpSocket->disconnectFromHost();
    if (tcpSocket->state() != QAbstractSocket::UnconnectedState
        && !tcpSocket->waitForDisconnected(DisconnectWaitMs))
        return connected;
    qDebug() << "断开成功 XXXXXXXXXXXXXXXXXXXXXXXXXX";
    connected = false;
    netConnected = false;
    return false;
}

QString protocoladapter::toHexString(const QByteArray &bytes)
{
    return HexText::toHexString(bytes);
}

QIODevice *protocoladapter::writeTransport() const
{
    if (linkType == SerialLink)
        return serialPort;
    if (linkType == NetLink)
        return tcpSocket;
    return nullptr;
}

bool protocoladapter::isNetLinkUp() const
{
    return tcpSocket->state() == QAbstractSocket::ConnectedState;
}

QString protocoladapter::linkErrorString() const
{
    const QIODevice *device = writeTransport();
    return device ? device->errorString() : QString();
}

void protocoladapter::writeBytes(const QByteArray &bytes)
{
    QIODevice *device = writeTransport();
    if (!device || !connected)
        return;
    // Write errors and a slow line are not reported; the device is paced by the pauses instead.
    device->write(bytes);
    device->waitForBytesWritten(WriteWaitMs);
}

void protocoladapter::sendText(QString command)
{
    command = withIdRules(command);
    writeBytes(command.toLocal8Bit());
    emit sendData(command);
}

void protocoladapter::sendFrame(const QByteArray &frame)
{
    if (!netConnected && !serialConnected)
        return;
    writeBytes(frame);
    emit sendData(toHexString(frame));
}

void protocoladapter::sendFramePaused(const QByteArray &frame)
{
    sendFrame(frame);
    QThread::msleep(FramePauseMs);
}

void protocoladapter::readReply(int maxBytes)
{
    if (!connected)
        return;
    replyBuffer.clear();
    QIODevice *device = nullptr;
    int waitMs = 0;
    if (serialConnected) {
        device = serialPort;
        waitMs = SerialReadWaitMs;
    } else if (netConnected) {
        device = tcpSocket;
        waitMs = NetReadWaitMs;
    } else {
        return;
    }
    // A fast device may already have answered while the command was being written; those bytes
    // sit in the buffer and would not wake another wait.
    if (device->bytesAvailable() == 0 && !device->waitForReadyRead(waitMs))
        return;
    replyBuffer = device->read(maxBytes);
    qDebug() << "in    " << replyBuffer.toHex();
}

void protocoladapter::sendCommand(QString command)
{
    if (!connected)
        return;
    sendText(command);
}

void protocoladapter::sendBytes(const QByteArray &bytes)
{
    if (!connected)
        return;
    const QByteArray out = withIdRules(bytes);
    writeBytes(out);
    emit sendData(QString::fromLatin1(out.constData(), out.size())); // every byte, zeros included
}

void protocoladapter::selectMatrixIfNeeded()
{
    if (spliceMode)
        sendFramePaused(builder->matrixSelectFrame());
}

void protocoladapter::sendRouteTable()
{
    sendFrame(builder->routeTableFrame(routeTable));
    spliceMode = false;
    emit routeTableChanged(routeTable, false);
}

void protocoladapter::switchToOutputs(int input, const QStringList &outputs)
{
    if (!connected)
        return;
    selectMatrixIfNeeded();
    for (int k = 0; k < CommandBuilder::OutputCount; ++k) {
        if (outputs.contains(QString::number(k + 1), Qt::CaseSensitive))
            routeTable[k] = input;
    }
    sendRouteTable();
}

void protocoladapter::switchOneByOne()
{
    if (!connected)
        return;
    selectMatrixIfNeeded();
    for (int k = 0; k < 4; ++k)
        routeTable[k] = k;
    sendRouteTable();
    QThread::msleep(FramePauseMs);
}

void protocoladapter::switchRoutes(const QMap<int, int> &table)
{
    if (!connected)
        return;
    selectMatrixIfNeeded();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (routeTable.contains(it.key()))
            routeTable[it.key()] = it.value();
    }
    sendRouteTable();
}

void protocoladapter::setNetCard(const QString &ip, const QString &mask, const QString &gateway)
{
    if (!connected)
        return;
    sendText(builder->netCardSetCommand(QStringLiteral("%1.%2.%3").arg(ip, mask, gateway)));
}

QString protocoladapter::queryNetCard()
{
    if (!connected)
        return QString();
    sendText(builder->netCardQueryCommand());
    readReply(NetCardReplySize);
    if (replyBuffer.isEmpty())
        return QString();
    const int end = replyBuffer.indexOf('\0');
    return QString::fromLatin1(end < 0 ? replyBuffer : replyBuffer.left(end));
}

void protocoladapter::resetNetCard()
{
    if (!connected)
        return;
    sendText(builder->netCardResetCommand());
}

void protocoladapter::setResolution(int index)
{
    if (!connected)
        return;
    sendFramePaused(builder->resolutionFrame(index));
}

void protocoladapter::setInputSignal(int hdmi)
{
    if (!connected)
        return;
    sendFramePaused(builder->spliceSelectFrame());
    sendFramePaused(builder->inputSignalFrame(hdmi));
    spliceMode = true;
}

void protocoladapter::selectDpSignal()
{
    if (!connected)
        return;
    sendFramePaused(builder->spliceSelectFrame());
    sendFramePaused(builder->dpSignalFrame());
    spliceMode = true;
}

void protocoladapter::setSpliceModel(int row, int column, int rowGap, int columnGap)
{
    if (!connected)
        return;
    sendFramePaused(builder->spliceSelectFrame());
    sendFramePaused(builder->spliceModelFrame(row, column, rowGap, columnGap));
    spliceMode = true;
}

void protocoladapter::setSpliceAddressOpen(bool open)
{
    if (!connected)
        return;
    sendFramePaused(builder->addressDisplayFrame(open));
}

void protocoladapter::spliceAddrDone(int physical, int software)
{
    if (!connected)
        return;
    sendFramePaused(builder->spliceAddressFrame(false, physical, software, turnMask));
}

void protocoladapter::spliceAddrTurn(int physical, int software)
{
    if (!connected)
        return;
    sendFramePaused(builder->spliceAddressFrame(true, physical, software, turnMask));
}

void protocoladapter::switchAudio(int value)
{
    if (!connected)
        return;
    sendFramePaused(builder->audioFrame(value));
}

void protocoladapter::readStatus()
{
    if (!connected)
        return;

    sendFrame(builder->statusQueryFrame(CommandBuilder::ModelQuery));
    readReply(12);
    if (replyBuffer.size() == 12) {
        const auto at = [this](int i) { return static_cast<quint8>(replyBuffer.at(i)); };
        const int model = at(6);
        const int mask = at(9) * 256 + at(10);
        qDebug() << "12345:   " << QStringLiteral("%1").arg(mask, 16, 2, QLatin1Char('0'));
        turnMask = mask;
        matrixStatus status;
        status.row = model % 16;
        status.column = model / 16;
        status.rowGap = at(8);
        status.columnGap = at(7);
        emit onreceive(status);
    }

    sendFrame(builder->statusQueryFrame(CommandBuilder::RouteQuery));
    readReply(14);
    routeReplyRead = replyBuffer.size() == 14;
    if (routeReplyRead) {
        for (int i = 0; i < CommandBuilder::OutputCount / 2; ++i) {
            const int b = static_cast<quint8>(replyBuffer.at(5 + i));
            routeTable[2 * i] = b % 16;
            routeTable[2 * i + 1] = b / 16;
        }
        emit routeTableChanged(routeTable, true);
    }

    // The third block is read only to take it off the link.
    sendFrame(builder->statusQueryFrame(CommandBuilder::ExtraQuery));
    readReply(24);
}

LinkStatus protocoladapter::linkStatus(LinkKind kind) const
{
    LinkStatus status;
    status.kind = kind;
    const bool up = kind == LinkKind::Serial ? serialConnected : netConnected;
    status.state = up ? LinkState::Up : LinkState::Closed;
    status.target = kind == LinkKind::Serial ? serialPort->portName()
                                             : QStringLiteral("%1:%2").arg(tcpSocket->peerName()).arg(tcpSocket->peerPort());
    return status;
}

LinkKind protocoladapter::commandLink() const
{
    return linkType == NetLink ? LinkKind::Net : LinkKind::Serial;
}

void protocoladapter::setAutoReconnect(bool on)
{
    reconnectEnabled = on;
}

bool protocoladapter::autoReconnect() const
{
    return reconnectEnabled;
}

void protocoladapter::cancelWait() {}
