// The whole panel over TCP against a simulated switcher that misbehaves: drops the link after a
// few commands, is killed in mid-session, or answers the card query late, short or with garbage.
// The window never crashes and never blocks longer than the fixed waits allow, the link works
// again once it is closed and reopened in the window (on a new simulator where the old one died),
// and the files hold what was set once the window is gone. A device that never answers is left to
// the serial suite: over TCP every unanswered read waits 30 s.
// The protocol adapter and the settings snapshot are one per process: the cases run in the order
// declared on one window, while the simulator behind the card's address is replaced from case to
// case on the same port.
#include "DebugLines.h"
#include "E2eSession.h"
#include "MessageLog.h"
#include "WidgetFinder.h"
#include "protocol/protocoladapter.h"

#include <QHostAddress>
#include <QPushButton>
#include <QtTest>


namespace {

using Adapter = protocoladapter;

// Bounds from the waits the adapter fixes.
constexpr int SlackMs = E2eSession::SlackMs;
constexpr int FrameMs = Adapter::WriteWaitMs + Adapter::FramePauseMs;
constexpr int NetQueryMs = Adapter::WriteWaitMs + Adapter::NetReadWaitMs;

} // namespace

class tst_e2e_faults_net : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void droppedAfterThreeCommands();
    void killedInMidSession();
    void getWithFaultyReplies_data();
    void getWithFaultyReplies();
    void filesAfterTheWindowIsGone();
    void cleanupTestCase();

private:
    ConnectFrameDriver connection() const { return s.ui->connection(); }
    void replaceSimulator(const QStringList &faults);
    void connectNet();
    void closeLink();
    bool clickSplice(const QString &text) const { return WindowDriver::click(s.ui->splice(), text); }
    void checkAudio(int channel);

    E2eSession s{E2eSession::Link::Tcp};
    quint16 port = 0; // every simulator of the suite listens here
    QString portShown;
};

void tst_e2e_faults_net::initTestCase()
{
    showDebugLines(); // the suite checks the program's debug lines
    QVERIFY(s.prepare());
    QVERIFY(s.startSimulator());
    port = s.sim->port();
    QVERIFY(writeCardFile(s.dir, {makeCard("127.0.0.1", s.simPort(), "Hall")}));
    s.openWindow();
    connection().clickCheck(0);
    QCOMPARE(connection().checks(), QList<bool>{true});
}

void tst_e2e_faults_net::replaceSimulator(const QStringList &faults)
{
    if (protocoladapter::getInstance().isNetConnected())
        closeLink();
    QVERIFY(s.startSimulator(faults, port));
    QVERIFY2(s.openProbe(), qPrintable(s.probe->error()));
}

void tst_e2e_faults_net::connectNet()
{
    clickButton(connection().netConnect());
    QCOMPARE(connection().netConnect()->text(), QString("Disconnect"));
    QVERIFY(s.expect("client connected from 127\\."));
}

void tst_e2e_faults_net::closeLink()
{
    const qint64 ms = E2eSession::timed([this] { clickButton(connection().netConnect()); });
    QVERIFY(ms < Adapter::DisconnectWaitMs + SlackMs);
    QCOMPARE(connection().netConnect()->text(), QString("Connect"));
    QVERIFY(connection().ipEdit()->isEnabled());
    QVERIFY(!protocoladapter::getInstance().isNetConnected());
}

void tst_e2e_faults_net::checkAudio(int channel)
{
    DeviceState device;
    QVERIFY(s.readDevice(device));
    QCOMPARE(device.audio, channel);
}

// The device hangs up after the third command of the operator's (the three status queries read
// on connecting come first). The window does not learn of it until the operator closes the link;
// what it sends meanwhile is lost, quickly; reconnecting brings the device back.
void tst_e2e_faults_net::droppedAfterThreeCommands()
{
    replaceSimulator({"--drop-after", "6"});
    connectNet();
    for (const char *channel : {"UA1", "UA2", "UA3"})
        QVERIFY(clickSplice(channel));
    QVERIFY(s.expect("audio: UA3"));
    QVERIFY(s.expect("dropping the client after 6 commands"));

    const qint64 audioMs = E2eSession::timed([this] { QVERIFY(clickSplice("UA4")); });
    const QList<QStringList> cards = connection().shownRows();
    const qint64 getMs = E2eSession::timed([this] { clickButton(connection().get()); });
    qInfo("on the dropped link: audio %lld ms, get %lld ms", audioMs, getMs);
    QVERIFY(audioMs < FrameMs + SlackMs);
    QVERIFY(getMs < NetQueryMs + SlackMs);
    QCOMPARE(connection().shownRows(), cards);
    checkAudio(3);
    QCOMPARE(connection().netConnect()->text(), QString("Disconnect"));

    closeLink();
    connectNet();
    QVERIFY(clickSplice("UA4"));
    QVERIFY(s.expect("audio: UA4"));
    checkAudio(4);
}

void tst_e2e_faults_net::killedInMidSession()
{
    replaceSimulator({});
    connectNet();
    s.sim->kill();

    const qint64 audioMs = E2eSession::timed([this] { QVERIFY(clickSplice("UA1")); });
    const QList<QStringList> cards = connection().shownRows();
    const qint64 getMs = E2eSession::timed([this] { clickButton(connection().get()); });
    qInfo("with the device gone: audio %lld ms, get %lld ms", audioMs, getMs);
    QVERIFY(audioMs < FrameMs + SlackMs);
    QVERIFY(getMs < NetQueryMs + SlackMs);
    QCOMPARE(connection().shownRows(), cards);

    closeLink();
    {
        MessageLog log;
        const qint64 ms = E2eSession::timed([this] { clickButton(connection().netConnect()); }); // nothing listens
        QVERIFY(ms < Adapter::ConnectWaitMs + SlackMs);
        QVERIFY(log.messages().contains("can't connect to service"));
    }
    QCOMPARE(connection().netConnect()->text(), QString("Connect"));

    replaceSimulator({});
    connectNet();
    QVERIFY(clickSplice("UA2"));
    QVERIFY(s.expect("audio: UA2"));
    checkAudio(2);
}

void tst_e2e_faults_net::getWithFaultyReplies_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<bool>("cardTaken"); // the card takes the device's fields (and keeps its name)

    QTest::newRow("late") << QStringList{"--delay", "300"} << 300 << true;
    // The reply is padded with zero bytes: one byte less still carries the whole text.
    QTest::newRow("short") << QStringList{"--short"} << 0 << true;
    QTest::newRow("garbage") << QStringList{"--garbage"} << 0 << false;
}

void tst_e2e_faults_net::getWithFaultyReplies()
{
    QFETCH(QStringList, faults);
    QFETCH(int, atLeastMs);
    QFETCH(bool, cardTaken);
    replaceSimulator(faults);
    connectNet();
    connection().makeCurrent(0);
    const auto named = answerNextNameDialog("Hall");
    connection().menuAction("Set Alias")->trigger();
    QVERIFY(*named);

    IpCardInfo before = connection().cardShown(0);
    before.alias = "Hall"; // the dialog does not show it

    const qint64 ms = E2eSession::timed([this] { clickButton(connection().get()); });
    qInfo("get took %lld ms", ms);
    QVERIFY(ms >= atLeastMs);
    QVERIFY(ms < NetQueryMs + SlackMs);
    QVERIFY(s.expect("network card query answered"));
    IpCardInfo after = connection().cardShown(0);
    after.alias = connection().row(0).at(2);
    const QStringList device = {"127.0.0.1", s.simPort(), "255.255.255.0", "192.168.1.1", E2eSession::SimMac, "Hall"};
    QCOMPARE(cardFields(after), cardTaken ? device : cardFields(before));
    closeLink();
}

void tst_e2e_faults_net::filesAfterTheWindowIsGone()
{
    portShown = connection().portList()->currentText();
    s.closeWindow();
    QCOMPARE(s.iniValue("UserData.ini", "Port").toString(), portShown);
    QCOMPARE(s.iniValue("UserData.ini", "Baud").toString(), QString("9600"));
    QCOMPARE(s.iniValue("AliasConfig.ini", "InputAlias/1"), QVariant(QString())); // unnamed: the key is there, empty
    const QVariantList cards = s.cardFile();
    QCOMPARE(cards.size(), 1);
    const QVariantMap card = cards.at(0).toMap();
    QCOMPARE(card.value("alias").toString(), QString("Hall"));
    QCOMPARE(card.value("port").toString(), s.simPort());
    QVERIFY(QHostAddress(card.value("ip").toString()).isLoopback());
}

void tst_e2e_faults_net::cleanupTestCase()
{
    s.closeWindow();
    QVERIFY(s.stopSimulator());
}

QTEST_MAIN(tst_e2e_faults_net)
#include "tst_e2e_faults_net.moc"
