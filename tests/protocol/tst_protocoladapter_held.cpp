// An adapter built by a test over a link the test chooses: a transport of its own (here a local
// socket, which the product does not use) is all a new kind of link needs. Several adapters live
// side by side, each with its own matrix ID, and every operation says whether it went out.
#include "protocol/CommandBuilder.h"
#include "protocol/DeviceLink.h"
#include "protocol/protocoladapter.h"
#include "TcpPeer.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A device link over a local socket: the endpoint's address names the server.
class LocalLink : public DeviceLink
{
public:
    LocalLink()
    {
        connect(&socket, &QLocalSocket::connected, this, [this] {
            up = true;
            emit opened();
        });
        connect(&socket, &QLocalSocket::readyRead, this, [this] { emit bytesReceived(socket.readAll()); });
        connect(&socket, &QLocalSocket::disconnected, this, [this] {
            if (!up)
                return;
            up = false;
            emit lost(QStringLiteral("the peer went away"));
        });
        connect(&socket, &QLocalSocket::errorOccurred, this, [this] {
            if (!up)
                emit openFailed(socket.errorString());
        });
    }
    LinkKind kind() const override { return LinkKind::Net; }
    void open(const LinkEndpoint &endpoint) override { socket.connectToServer(endpoint.address); }
    void close() override
    {
        up = false;
        socket.abort();
    }
    bool isOpen() const override { return up; }
    bool write(const QByteArray &bytes) override { return up && socket.write(bytes) == bytes.size() && socket.flush(); }
    qint64 pendingBytes() const override { return socket.bytesToWrite(); }
    QString errorText() const override { return socket.errorString(); }

private:
    QLocalSocket socket;
    bool up = false;
};

// The device end: a local server that keeps what arrives.
class LocalDevice
{
public:
    explicit LocalDevice(const QString &name)
    {
        QLocalServer::removeServer(name);
        server.listen(name);
        QObject::connect(&server, &QLocalServer::newConnection, [this] {
            client = server.nextPendingConnection();
            QObject::connect(client, &QLocalSocket::readyRead, [this] { received += client->readAll(); });
        });
    }
    QByteArray received;
    QLocalSocket *client = nullptr;

private:
    QLocalServer server;
};

} // namespace

class tst_protocoladapter_held : public QObject
{
    Q_OBJECT

private slots:
    void anAdapterRunsOverTheLinkItIsGiven();
    void adaptersStandSideBySide();
    void operationsSayWhetherTheyWentOut();
    void anAnswerGivenUpOnIsNotTheNextQuerysAnswer();
};

void tst_protocoladapter_held::anAdapterRunsOverTheLinkItIsGiven()
{
    const QString name = QStringLiteral("matrix-held-%1").arg(QCoreApplication::applicationPid());
    LocalDevice device(name);
    protocoladapter adapter;
    adapter.holdLink(new LocalLink);
    QVERIFY(adapter.connectNet(name, QStringLiteral("1")));
    QCOMPARE(adapter.linkStatus(LinkKind::Net).state, LinkState::Up);
    QTRY_VERIFY(device.client);

    QSignalSpy written(&adapter, &protocoladapter::bytesSent);
    QVERIFY(adapter.setResolution(3));
    const QByteArray frame = CommandBuilder().resolutionFrame(3);
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.first().first().toByteArray(), frame);
    QTRY_COMPARE(device.received, frame);

    // The link's own loss reaches the adapter like any other link's.
    QSignalSpy states(&adapter, &protocoladapter::linkStateChanged);
    adapter.setAutoReconnect(false);
    device.client->abort();
    QTRY_COMPARE(adapter.linkStatus(LinkKind::Net).state, LinkState::Lost);
    QCOMPARE(adapter.linkStatus(LinkKind::Net).reason, QStringLiteral("the peer went away"));
}

void tst_protocoladapter_held::adaptersStandSideBySide()
{
    const QString first = QStringLiteral("matrix-held-a-%1").arg(QCoreApplication::applicationPid());
    const QString second = QStringLiteral("matrix-held-b-%1").arg(QCoreApplication::applicationPid());
    LocalDevice one(first), two(second);
    protocoladapter a, b;
    a.holdLink(new LocalLink);
    b.holdLink(new LocalLink);
    a.setMatrixId(1);
    b.setMatrixId(0); // a capital "D" is dropped only for this one
    QVERIFY(a.connectNet(first, QStringLiteral("1")));
    QVERIFY(b.connectNet(second, QStringLiteral("1")));
    QVERIFY(a.sendCommand(QStringLiteral("HDWC")));
    QVERIFY(b.sendCommand(QStringLiteral("HDWC")));
    QTRY_COMPARE(one.received, QByteArray("HDWC"));
    QTRY_COMPARE(two.received, QByteArray("HWC"));
}

void tst_protocoladapter_held::operationsSayWhetherTheyWentOut()
{
    protocoladapter adapter;
    adapter.holdLink(new LocalLink);
    QSignalSpy failed(&adapter, &protocoladapter::sendFailed);
    QSignalSpy written(&adapter, &protocoladapter::bytesSent);
    QVERIFY(!adapter.switchAudio(2));
    QVERIFY(!adapter.switchToOutputs(1, {QStringLiteral("3")}));
    QVERIFY(!adapter.readRoutes());
    QCOMPARE(written.size(), 0);
    QVERIFY(failed.size() >= 2);
}

// The route reply of a device whose outputs all show one input (from 0).
static QByteArray routeReply(int input)
{
    return CommandBuilder::frame(CommandBuilder::SpliceGroup, CommandBuilder::RouteQuery,
                                 QByteArray(CommandBuilder::OutputCount / 2, char(input * 17)));
}

void tst_protocoladapter_held::anAnswerGivenUpOnIsNotTheNextQuerysAnswer()
{
    TcpPeer peer;
    protocoladapter adapter;
    QVERIFY(adapter.connectNet(QStringLiteral("127.0.0.1"), QString::number(peer.port())));
    QTRY_VERIFY(peer.hasClient());
    // The operator cancels the first query; its answer comes only with the second one's.
    QTimer::singleShot(50, &adapter, &protocoladapter::cancelWait);
    QVERIFY(!adapter.readRoutes());
    peer.setResponder([](const QByteArray &) { return routeReply(2) + routeReply(3); });
    QVERIFY(adapter.readRoutes());
    QCOMPARE(adapter.currentRouteTable().value(0), 3);
    QCOMPARE(adapter.currentRouteTable().value(15), 3);
}

QTEST_MAIN(tst_protocoladapter_held)
#include "tst_protocoladapter_held.moc"
