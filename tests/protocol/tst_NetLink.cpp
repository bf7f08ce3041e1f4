// The TCP link against a loopback peer: a close the peer sent is taken in before the next write, so
// nothing is handed to a connection known to be gone, also when bytes came before the close.
#include "TcpPeer.h"
#include "protocol/NetLink.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

class tst_NetLink : public QObject
{
    Q_OBJECT

private slots:
    void aPeersCloseIsSeenBeforeTheNextWrite_data();
    void aPeersCloseIsSeenBeforeTheNextWrite();
};

void tst_NetLink::aPeersCloseIsSeenBeforeTheNextWrite_data()
{
    QTest::addColumn<QByteArray>("before"); // what the peer sends before it closes
    QTest::newRow("close alone") << QByteArray();
    QTest::newRow("close after a reply") << QByteArray("HNW127.0.0.1,6800,255.255.255.0,192.168.1.1,02:4D:53:00:1A:90");
    QTest::newRow("close after a large reply") << QByteArray(3 * NetLink::ReadChunkSize, 'x');
}

// No event runs between the peer's close and the write: only the write's own look finds it.
void tst_NetLink::aPeersCloseIsSeenBeforeTheNextWrite()
{
    QFETCH(QByteArray, before);
    TcpPeer peer;
    NetLink link;
    QSignalSpy opened(&link, &DeviceLink::opened);
    QSignalSpy lost(&link, &DeviceLink::lost);
    QSignalSpy received(&link, &DeviceLink::bytesReceived);
    link.open({QStringLiteral("127.0.0.1"), peer.port()});
    QVERIFY(opened.size() == 1 || opened.wait());
    QTRY_VERIFY(peer.hasClient());
    if (!before.isEmpty())
        peer.send(before);
    peer.dropClient();
    // The close reaches this end's socket through the loopback device, not at once; the sleep
    // lets it arrive without giving the link an event to notice it by.
    QThread::msleep(100);

    QVERIFY(!link.write(QByteArrayLiteral("C5 3A")));
    QCOMPARE(lost.size(), 1);
    QVERIFY(!link.isOpen());
    QByteArray got;
    for (const QList<QVariant> &chunk : received)
        got += chunk.at(0).toByteArray();
    QCOMPARE(got, before); // what came before the close was passed on, not dropped
}

QTEST_GUILESS_MAIN(tst_NetLink)
#include "tst_NetLink.moc"
