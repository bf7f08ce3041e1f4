// A preset recalled over a TCP link to a loopback peer: the frames on the wire, in order, paced as
// the panel's own controls pace them. Cases run in the order declared on the one adapter.
#include "AdapterProbe.h"
#include "PeerTraffic.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "protocol/PresetRecall.h"

#include <QtTest>

// Preset and Outcome go into data columns and QCOMPARE, so they need metatypes.
Q_DECLARE_METATYPE(Preset)
Q_DECLARE_METATYPE(PresetRecall::Outcome)

namespace {

// Inputs for outputs 1 to 16, counted from 1, as the operator reads them.
QMap<int, int> routesOf(const QList<int> &inputs)
{
    QMap<int, int> routes;
    // Output k maps to input minus one: the list 1, 1, 2 gives keys 0, 1, 2 the values 0, 0, 1.
    for (int k = 0; k < inputs.size(); ++k)
        routes.insert(k, inputs.at(k) - 1);
    return routes;
}

// Outputs 11 and 12 get input 16, which packs as F in both nibbles, the FF in the route frames
// below.
const QList<int> MixedRoutes{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 16, 16, 1, 2, 3, 4};

} // namespace

class tst_PresetRecall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutALinkNothingIsSent();
    void recallSendsTheFramesInOrderWithTheirPauses_data();
    void recallSendsTheFramesInOrderWithTheirPauses();

private:
    ScratchDir dir;
    // One peer serves every case, so each case finds the link the one before left.
    TcpPeer peer;
};

void tst_PresetRecall::initTestCase()
{
    QVERIFY(dir.isValid());
}

// Runs before any link is made; it also makes the link the later cases need, so it must stay
// first.
void tst_PresetRecall::withoutALinkNothingIsSent()
{
    Preset p;
    p.name = "x";
    p.audio = 2;
    p.routes = routesOf(MixedRoutes);
    AdapterProbe probe;
    QCOMPARE(PresetRecall::recall(p), PresetRecall::Outcome::NoLink);
    QVERIFY(probe.echoes().isEmpty());
    QCOMPARE(peer.acceptedCount(), 0);
    // A recall that was not sent must not take its routes into the adapter's table.
    QVERIFY(protocoladapter::getInstance().currentRouteTable() != p.routes); // nothing was taken in

    QVERIFY(protocoladapter::getInstance().connectNet("127.0.0.1", QString::number(peer.port())));
    QTRY_VERIFY(peer.hasClient());
}

void tst_PresetRecall::recallSendsTheFramesInOrderWithTheirPauses_data()
{
    QTest::addColumn<Preset>("preset");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("pauses"); // of 100 ms each

    // select opens a splice frame group and matrix a route frame group, as the frames they stand
    // for show.
    const QString select = "C5 3A 03 10 00 00 12";
    const QString matrix = "C5 3A 03 12 00 00 14";

    Preset all;
    all.name = "all";
    all.signal = Preset::Signal::Hdmi2;
    all.hasWall = true;
    all.rows = 2;
    all.columns = 3;
    all.rowGap = 10;
    all.columnGap = 20;
    all.audio = 3;
    all.resolution = 3;
    all.routes = routesOf(MixedRoutes);
    // Eight frames: select, the HDMI2 signal, select again, the wall model, audio, resolution,
    // matrix select and routes.
    QTest::newRow("everything: wall first, routes last")
        << all
        << QStringList{select, "C5 3A 03 10 01 03 16", select, "C5 3A 05 10 02 32 14 0A 66", "C5 3A 03 12 80 03 97",
                       "C5 3A 03 13 00 03 18", matrix, "C5 3A 0A 12 01 00 11 22 33 44 FF 10 32 07"}
        << 7;

    Preset routes;
    routes.name = "routes";
    // Every output on input 2 packs as 11 in all eight route bytes.
    routes.routes = routesOf(QVector<int>(16, 2).toList());
    // The case before ended on a route frame, so routes go out with no matrix select ahead of
    // them.
    QTest::newRow("routes after routes: no matrix select")
        << routes << QStringList{"C5 3A 0A 12 01 11 11 11 11 11 11 11 11 A4"} << 0;

    Preset dp;
    dp.name = "dp";
    dp.signal = Preset::Signal::Dp;
    dp.routes = routesOf(MixedRoutes);
    QTest::newRow("DP and routes")
        << dp << QStringList{select, "C5 3A 03 10 01 05 18", matrix, "C5 3A 0A 12 01 00 11 22 33 44 FF 10 32 07"} << 3;

    Preset wallEdges;
    wallEdges.name = "edges";
    wallEdges.hasWall = true;
    wallEdges.rows = 15;
    wallEdges.columns = 1;
    wallEdges.rowGap = 255;
    wallEdges.columnGap = 0;
    wallEdges.resolution = 0;
    wallEdges.audio = 1;
    // Without a signal the wall model follows select at once; 15 and 1 pack as 1F, and gap 0 comes
    // before gap 255.
    QTest::newRow("wall, audio and resolution alone")
        << wallEdges
        << QStringList{select, "C5 3A 05 10 02 1F 00 FF 34", "C5 3A 03 12 80 01 95", "C5 3A 03 13 00 00 15"} << 4;
}

void tst_PresetRecall::recallSendsTheFramesInOrderWithTheirPauses()
{
    QFETCH(Preset, preset);
    QFETCH(QStringList, frames);
    QFETCH(int, pauses);
    protocoladapter &a = protocoladapter::getInstance();
    const QMap<int, int> tableBefore = a.currentRouteTable();

    PresetRecall::Outcome outcome = PresetRecall::Outcome::NoLink;
    qint64 ms = 0;
    // trafficOf collects what the peer received while the call ran; blockedMs times how long
    // recall held the caller.
    const QByteArray wire = trafficOf(peer, [&] { ms = blockedMs([&] { outcome = PresetRecall::recall(preset); }); });

    QCOMPARE(outcome, PresetRecall::Outcome::Sent);
    QCOMPARE(protocoladapter::toHexString(wire), frames.join(' '));
    // Only a floor is checked: each pause must add at least FramePauseMs.
    QVERIFY2(ms >= pauses * protocoladapter::FramePauseMs, qPrintable(QString::number(ms)));
    // A preset without routes leaves the table as it was; one with routes leaves it holding them.
    QCOMPARE(a.currentRouteTable(), preset.routes.isEmpty() ? tableBefore : preset.routes);
}

QTEST_GUILESS_MAIN(tst_PresetRecall)
#include "tst_PresetRecall.moc"
