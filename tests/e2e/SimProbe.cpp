/*
 * Reads the simulated switcher's state through a second link, a TCP socket or a serial line, that
 * the probe owns. Each status query is sent as a frame from CommandBuilder, and the probe collects
 * exactly the expected number of reply bytes. read() runs the model, route and extra queries in
 * turn and unpacks their data bytes into a DeviceState. The last failure is kept as text for
 * error().
 */
#include "SimProbe.h"

#include "protocol/CommandBuilder.h"

#include <QSerialPort>
#include <QTcpSocket>

namespace {

constexpr int WaitMs = 3000;
constexpr int ModelReplySize = 12;
constexpr int RouteReplySize = 14;
constexpr int ExtraReplySize = 24;
// Device data starts at this byte in every status reply.
constexpr int DataOffset = 5;

int byteAt(const QByteArray &bytes, int offset)
{
    // The cast to quint8 keeps bytes above 0x7F positive instead of sign-extending them.
    return static_cast<quint8>(bytes.at(offset));
}

} // namespace

QVariantMap DeviceState::fields() const
{
    QVariantList routeList;
    for (int input : routes)
        routeList << input;
    return {{"inputSignal", inputSignal}, {"rows", rows},        {"columns", columns},
            {"rowGap", rowGap},           {"columnGap", columnGap}, {"turnMask", turnMask},
            {"routes", routeList},        {"audio", audio},      {"resolution", resolution}};
}

SimProbe::SimProbe(QIODevice *device) : link(device) {}

SimProbe::~SimProbe() = default;

std::unique_ptr<SimProbe> SimProbe::overTcp(const QString &ip, quint16 port)
{
    auto *socket = new QTcpSocket;
    std::unique_ptr<SimProbe> probe(new SimProbe(socket));
    socket->connectToHost(ip, port);
    if (!socket->waitForConnected(WaitMs))
        probe->why = socket->errorString();
    return probe;
}

std::unique_ptr<SimProbe> SimProbe::overSerial(const QString &path)
{
    auto *line = new QSerialPort(path);
    std::unique_ptr<SimProbe> probe(new SimProbe(line));
    if (!line->open(QIODevice::ReadWrite))
        probe->why = line->errorString();
    return probe;
}

bool SimProbe::isOpen() const
{
    // A socket counts as open only once it is actually connected, not merely opened as a device.
    if (auto *socket = qobject_cast<QTcpSocket *>(link.get()))
        return socket->state() == QAbstractSocket::ConnectedState;
    return link->isOpen();
}

bool SimProbe::send(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    link->write(bytes);
    // The loop keeps waiting until the write buffer is empty, and each wait has its own timeout.
    while (link->bytesToWrite() > 0) {
        if (!link->waitForBytesWritten(WaitMs)) {
            why = link->errorString();
            return false;
        }
    }
    return true;
}

QByteArray SimProbe::exchange(int query, int replySize)
{
    if (!send(CommandBuilder().statusQueryFrame(query)))
        return QByteArray();
    // Bytes already buffered are taken first, then it waits for more until the reply size is
    // reached or a wait times out.
    QByteArray reply = link->readAll();
    while (reply.size() < replySize && link->waitForReadyRead(WaitMs))
        reply += link->readAll();
    // A wrong size only records the reason, and the short or long reply is still returned. read()
    // then rejects it by size.
    if (reply.size() != replySize)
        why = QStringLiteral("status query %1: %2 bytes instead of %3")
                  .arg(query, 0, 16)
                  .arg(reply.size())
                  .arg(replySize);
    return reply;
}

bool SimProbe::read(DeviceState &state)
{
    const QByteArray model = exchange(CommandBuilder::ModelQuery, ModelReplySize);
    const QByteArray route = exchange(CommandBuilder::RouteQuery, RouteReplySize);
    const QByteArray extra = exchange(CommandBuilder::ExtraQuery, ExtraReplySize);
    if (model.size() != ModelReplySize || route.size() != RouteReplySize || extra.size() != ExtraReplySize)
        return false;

    state = DeviceState();
    state.inputSignal = byteAt(model, DataOffset);
    // Rows sit in the low nibble and columns in the high one, so a byte of 0x52 gives 2 rows and 5
    // columns.
    state.rows = byteAt(model, DataOffset + 1) & 0x0F;
    state.columns = byteAt(model, DataOffset + 1) >> 4;
    state.columnGap = byteAt(model, DataOffset + 2);
    state.rowGap = byteAt(model, DataOffset + 3);
    // The high byte comes first, so bytes 0x80 and 0x10 give 32784.
    state.turnMask = byteAt(model, DataOffset + 4) * 256 + byteAt(model, DataOffset + 5);
    for (int i = 0; i < CommandBuilder::OutputCount / 2; ++i) {
        const int packed = byteAt(route, DataOffset + i);
        // Each byte packs two outputs with the even one in the low nibble, so a byte of 0x31
        // routes output 2i to input 1 and output 2i+1 to input 3.
        state.routes << (packed & 0x0F) << (packed >> 4);
    }
    state.audio = byteAt(extra, DataOffset + CommandBuilder::OutputCount);
    state.resolution = byteAt(extra, DataOffset + CommandBuilder::OutputCount + 1);
    return true;
}
