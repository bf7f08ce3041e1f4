// The connection panel's link controls and its link indicator. States the adapter reports are
// emitted as its linkStateChanged signal; opens and failed opens go to real peers (a
// pseudo-terminal, a loopback TCP server, a port where nothing listens, a path that is no device).
// The adapter is one per process: the cases run in the order declared.
#include "DebugLines.h"
#include "ConnectFrameDriver.h"
#include "DeviceAnswers.h"
#include "LinkStatuses.h"
#include "PtyPair.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "WidgetFinder.h"
#include "panels/LinkIndicator.h"
#include "panels/OperatorNotice.h"
#include "panels/LinkText.h"
#include "protocol/protocoladapter.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const char *const BadPort = "/nonexistent/matrix-tty";


} // namespace

class tst_CConnectFrame_link : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void reconnectChoiceIsKeptAndApplied_data();
    void reconnectChoiceIsKeptAndApplied();
    void controlsFollowTheReportedState_data();
    void controlsFollowTheReportedState();
    void aReportedFailedOpenChangesNoControl();
    void aFailedSerialOpenLeavesTheNetworkLinkAlone();
    void bothUpShowWhereCommandsGo();
    void aRefusedNetworkOpenLeavesTheSerialLinkAlone();
    void closingBothReturnsTheControls();
    void longLinesKeepTheStateAndTheReason_data();
    void longLinesKeepTheStateAndTheReason();
    void aSilentDeviceReadsAsUpButNotAnswering();

private:
    void makePanel();
    LinkIndicator *indicator() const { return ui->child<LinkIndicator>("linkIndicator"); }
    QCheckBox *reconnectBox() const { return ui->child<QCheckBox>("reconnectBox"); }
    // The button text, whether its fields are unlocked, and the indicator's line, for one link.
    QStringList controls(LinkKind kind) const;
    QString ttyName() const { return QString(pty.slaveName()).remove("/dev/"); }

    ScratchDir dir;
    PtyPair pty;
    TcpPeer peer;
    TcpPeer silentPeer; // accepts the link and never answers
    quint16 refusedPort = 0;
    QWidget *host = nullptr;
    std::unique_ptr<ConnectFrameDriver> ui;
};

void tst_CConnectFrame_link::initTestCase()
{
    showDebugLines(); // the suite checks the program's debug lines
    QVERIFY(pty.isValid() && peer.port());
    refusedPort = TcpPeer::closedPort();
    {
        QSettings user(dir.filePath("UserData.ini"), QSettings::IniFormat);
        user.setValue("Port", pty.slaveName());
    }
    QVERIFY(writeCardFile(dir, {makeCard("127.0.0.1", QString::number(peer.port()), "peer"),
                                makeCard("127.0.0.1", QString::number(refusedPort), "refused"),
                                makeCard("127.0.0.1", QString::number(silentPeer.port()), "silent")}));
    answerStatusQueries(pty);
    answerStatusQueries(peer);
    makePanel();
}

void tst_CConnectFrame_link::cleanupTestCase()
{
    delete host;
}

void tst_CConnectFrame_link::makePanel()
{
    delete host;
    host = new QWidget;
    ui = std::make_unique<ConnectFrameDriver>(showConnectFrame(host));
    QVERIFY(QTest::qWaitForWindowExposed(host));
}

QStringList tst_CConnectFrame_link::controls(LinkKind kind) const
{
    const bool serial = kind == LinkKind::Serial;
    const QPushButton *button = serial ? ui->serialConnect() : ui->netConnect();
    const bool unlocked = serial ? ui->portList()->isEnabled() && ui->baudList()->isEnabled()
                                 : ui->ipEdit()->isEnabled() && ui->netPortEdit()->isEnabled();
    // The serial port may be named with or without its /dev/ folder.
    return {button->text(), unlocked ? "unlocked" : "locked", QString(indicator()->text(kind)).remove("/dev/")};
}

void tst_CConnectFrame_link::reconnectChoiceIsKeptAndApplied_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("off") << false;
    QTest::newRow("on again") << true;
}

void tst_CConnectFrame_link::reconnectChoiceIsKeptAndApplied()
{
    QFETCH(bool, on);
    QCOMPARE(reconnectBox()->text(), QString("Reconnect"));
    QCOMPARE(reconnectBox()->isChecked(), !on); // on at first, then as the row before left it
    clickButton(reconnectBox());
    QCOMPARE(protocoladapter::getInstance().autoReconnect(), on);
    QCOMPARE(SettingsStore::getAutoReconnect(), on);
    QCOMPARE(QSettings(dir.filePath("AppConfig.ini"), QSettings::IniFormat).value("autoReconnect").toBool(), on);

    // A new panel starts from the stored choice and hands it to the adapter.
    protocoladapter::getInstance().setAutoReconnect(!on);
    makePanel();
    QCOMPARE(reconnectBox()->isChecked(), on);
    QCOMPARE(protocoladapter::getInstance().autoReconnect(), on);
}

void tst_CConnectFrame_link::controlsFollowTheReportedState_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("shown");

    const int serial = int(LinkKind::Serial);
    const int net = int(LinkKind::Net);
    const QString tty = "/dev/ttyUSB0";
    const QString card = "127.0.0.1:6800";
    QTest::newRow("serial up") << serial << int(LinkState::Up) << tty << ""
                               << QStringList{"Disconnect", "locked", "up · Serial ttyUSB0"};
    QTest::newRow("serial lost") << serial << int(LinkState::Lost) << tty << "the device is gone"
                                 << QStringList{"Connect", "unlocked", "link lost: the device is gone · Serial ttyUSB0"};
    QTest::newRow("serial reconnecting") << serial << int(LinkState::Reconnecting) << tty << ""
                                         << QStringList{"Disconnect", "locked", "reconnecting · Serial ttyUSB0"};
    QTest::newRow("serial failed") << serial << int(LinkState::Failed) << tty << "Permission denied"
                                   << QStringList{"Connect", "unlocked",
                                                  "link failed to open: Permission denied · Serial ttyUSB0"};
    QTest::newRow("serial closed") << serial << int(LinkState::Closed) << tty << ""
                                   << QStringList{"Connect", "unlocked", "closed · Serial"};
    QTest::newRow("serial failed while closed") << serial << int(LinkState::Failed) << tty << "Device busy"
                                                << QStringList{"Connect", "unlocked",
                                                               "link failed to open: Device busy · Serial ttyUSB0"};
    QTest::newRow("network up") << net << int(LinkState::Up) << card << ""
                                << QStringList{"Disconnect", "locked", "up · Network 127.0.0.1:6800"};
    QTest::newRow("network lost") << net << int(LinkState::Lost) << card << "connection reset by peer"
                                  << QStringList{"Connect", "unlocked",
                                                 "link lost: connection reset by peer · Network 127.0.0.1:6800"};
    QTest::newRow("network reconnecting") << net << int(LinkState::Reconnecting) << card << "attempt 3"
                                          << QStringList{"Disconnect", "locked",
                                                         "reconnecting: attempt 3 · Network 127.0.0.1:6800"};
    QTest::newRow("network closed, no target") << net << int(LinkState::Closed) << "" << ""
                                               << QStringList{"Connect", "unlocked", "closed · Network"};
}

// Each row starts from the reported state of the row before: the controls follow every report,
// and the other link's controls never move.
void tst_CConnectFrame_link::controlsFollowTheReportedState()
{
    QFETCH(int, kind);
    QFETCH(int, state);
    QFETCH(QString, target);
    QFETCH(QString, reason);
    const LinkKind link = LinkKind(kind);
    const LinkKind other = link == LinkKind::Serial ? LinkKind::Net : LinkKind::Serial;
    const QStringList otherBefore = controls(other);

    emit protocoladapter::getInstance().linkStateChanged(makeStatus(link, LinkState(state), target, reason));

    QTEST(controls(link), "shown");
    QCOMPARE(controls(other), otherBefore);
    const QLabel *line = indicator()->findChild<QLabel *>(link == LinkKind::Serial ? "serialLinkState" : "netLinkState");
    QVERIFY(line);
    QCOMPARE(line->toolTip(), indicator()->text(link));
}

// The adapter reports a failed open as a state of its own: the closed link's controls stay exactly
// as they were (the button keeps its first text), only its line says why.
void tst_CConnectFrame_link::aReportedFailedOpenChangesNoControl()
{
    makePanel();
    const QStringList before = controls(LinkKind::Net);
    QCOMPARE(before.mid(0, 2), (QStringList{"Connect", "unlocked"}));
    emit protocoladapter::getInstance().linkStateChanged(
        makeStatus(LinkKind::Net, LinkState::Failed, "127.0.0.1:1", "Connection refused"));
    QCOMPARE(controls(LinkKind::Net),
             (QStringList{"Connect", "unlocked", "link failed to open: Connection refused · Network 127.0.0.1:1"}));
    QVERIFY(!ui->get()->isEnabled());
}

// The TCP link is up (the device answers its status queries); opening a serial path that is no
// device fails, says why, and leaves the TCP link's controls and line as they were.
void tst_CConnectFrame_link::aFailedSerialOpenLeavesTheNetworkLinkAlone()
{
    makePanel(); // controls as the adapter really stands
    ui->clickCheck(0);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Connect to "));
    clickButton(ui->netConnect());
    QVERIFY(protocoladapter::getInstance().isNetConnected());
    QCOMPARE(controls(LinkKind::Net),
             (QStringList{"Disconnect", "locked", QStringLiteral("up · Network 127.0.0.1:%1").arg(peer.port())}));
    // The device's state is read on the new link: the three status queries went out.
    QVERIFY(peer.waitForBytes(21));
    QCOMPARE(peer.received().left(21).toHex(' '), QByteArray("c5 3a 03 10 81 00 93 c5 3a 03 10 82 00 94 c5 3a 03 10 83 00 95"));

    const QStringList netBefore = controls(LinkKind::Net);
    ui->portList()->addItem(BadPort);
    ui->portList()->setCurrentText(BadPort);
    QSignalSpy reports(&protocoladapter::getInstance(), &protocoladapter::linkStateChanged);
    QTest::ignoreMessage(QtDebugMsg, "can't open port");
    clickButton(ui->serialConnect());

    QVERIFY(!protocoladapter::getInstance().isSerialConnected());
    const QStringList serial = controls(LinkKind::Serial);
    QCOMPARE(serial.mid(0, 2), (QStringList{"Connect", "unlocked"}));
    QVERIFY2(serial.at(2).startsWith("link failed to open: "), qPrintable(serial.at(2)));
    QVERIFY2(serial.at(2).endsWith(QStringLiteral(" · Serial %1").arg(BadPort)), qPrintable(serial.at(2)));
    QCOMPARE(controls(LinkKind::Net), netBefore);
    QVERIFY(ui->get()->isEnabled());
    // Said where the operator looks (the indicator, and the console, which logs every link report),
    // not only in debug output.
    QCOMPARE(reports.size(), 1);
    const LinkStatus serialReport = reports.at(0).at(0).value<LinkStatus>();
    QCOMPARE(LinkText::stateFirst(LinkText::stateText(serialReport), serialReport), indicator()->text(LinkKind::Serial));
}

void tst_CConnectFrame_link::bothUpShowWhereCommandsGo()
{
    ui->portList()->setCurrentText(pty.slaveName());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^open port"));
    clickButton(ui->serialConnect());
    QVERIFY(protocoladapter::getInstance().isSerialConnected());
    // Opened last, so the commands go to the serial link.
    QCOMPARE(protocoladapter::getInstance().commandLink(), LinkKind::Serial);
    QCOMPARE(controls(LinkKind::Serial),
             (QStringList{"Disconnect", "locked", QStringLiteral("up · Serial %1 (commands go here)").arg(ttyName())}));
    QCOMPARE(controls(LinkKind::Net),
             (QStringList{"Disconnect", "locked", QStringLiteral("up · Network 127.0.0.1:%1").arg(peer.port())}));
}

// The serial link is up; a TCP connect that is refused says so and leaves the serial link's
// controls and line as they were.
void tst_CConnectFrame_link::aRefusedNetworkOpenLeavesTheSerialLinkAlone()
{
    clickButton(ui->netConnect());
    QVERIFY(!protocoladapter::getInstance().isNetConnected());
    QCOMPARE(controls(LinkKind::Net).mid(0, 2), (QStringList{"Connect", "unlocked"}));
    QVERIFY(protocoladapter::getInstance().isSerialConnected());

    const QStringList serialBefore = controls(LinkKind::Serial);
    ui->clickCheck(0); // untick the peer: the refused card is the first ticked now
    ui->clickCheck(1);
    QSignalSpy reports(&protocoladapter::getInstance(), &protocoladapter::linkStateChanged);
    QTest::ignoreMessage(QtDebugMsg, "can't connect to service");
    clickButton(ui->netConnect());

    const QStringList net = controls(LinkKind::Net);
    QCOMPARE(net.mid(0, 2), (QStringList{"Connect", "unlocked"}));
    QVERIFY2(net.at(2).startsWith("link failed to open: "), qPrintable(net.at(2)));
    QVERIFY2(net.at(2).endsWith(QStringLiteral(" · Network 127.0.0.1:%1").arg(refusedPort)), qPrintable(net.at(2)));
    QCOMPARE(reports.size(), 1);
    const LinkStatus netReport = reports.at(0).at(0).value<LinkStatus>();
    QCOMPARE(LinkText::stateFirst(LinkText::stateText(netReport), netReport), indicator()->text(LinkKind::Net));
    QCOMPARE(controls(LinkKind::Serial).mid(0, 2), serialBefore.mid(0, 2));
    QVERIFY(controls(LinkKind::Serial).at(2).startsWith(QStringLiteral("up · Serial %1").arg(ttyName())));
    QVERIFY(protocoladapter::getInstance().isSerialConnected());
}

void tst_CConnectFrame_link::closingBothReturnsTheControls()
{
    clickButton(ui->serialConnect());
    QVERIFY(!protocoladapter::getInstance().isSerialConnected());
    QCOMPARE(controls(LinkKind::Serial),
             (QStringList{"Connect", "unlocked", "closed · Serial"}));
    QVERIFY(!ui->get()->isEnabled());
    QVERIFY(!ui->setting()->isEnabled());
}

void tst_CConnectFrame_link::longLinesKeepTheStateAndTheReason_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("starts");
    const QString reason = "permission denied on /dev/ttyUSB0: add your user to the dialout group and log in again";
    QTest::newRow("up") << int(LinkState::Up) << "" << "up · Serial …/";
    QTest::newRow("failed to open") << int(LinkState::Failed) << reason << "link failed to o";
}

// A path far wider than the panel: the line stays one line with the state first; the path gives
// way to the state down to half the line, keeping the end of its name; the tooltip has it all.
void tst_CConnectFrame_link::longLinesKeepTheStateAndTheReason()
{
    QFETCH(int, state);
    QFETCH(QString, reason);
    QFETCH(QString, starts);
    const QString path = "/tmp/tmp.ZvlenUqnGL/share/matrix-controller-demo/with/many/folders/matrix-tty";
    const LinkStatus status = makeStatus(LinkKind::Serial, LinkState(state), path, reason);
    emit protocoladapter::getInstance().linkStateChanged(status);
    const auto *line = indicator()->findChild<QLabel *>("serialLinkState");
    QVERIFY(line);
    QVERIFY2(line->text().startsWith(starts), qPrintable(line->text()));
    QVERIFY2(line->text().endsWith("tty"), qPrintable(line->text())); // the end of the name
    QVERIFY(!line->wordWrap());
    QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width(), qPrintable(line->text()));
    QCOMPARE(line->toolTip(), LinkText::stateFirst(LinkText::stateText(status), status));
    emit protocoladapter::getInstance().linkStateChanged(makeStatus(LinkKind::Serial, LinkState::Closed, QString()));
}

// The device takes the link but answers no status query: the link is up, but the line says in
// amber that the device does not answer, and why.
void tst_CConnectFrame_link::aSilentDeviceReadsAsUpButNotAnswering()
{
    ui->clickCheck(1); // untick the refused card
    ui->clickCheck(2);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Connect to "));
    clickButton(ui->netConnect());
    QVERIFY(protocoladapter::getInstance().isNetConnected());
    const QString line = indicator()->text(LinkKind::Net);
    QVERIFY2(line.startsWith("up, not answering: "), qPrintable(line));
    QVERIFY2(line.endsWith(QStringLiteral(" · Network 127.0.0.1:%1").arg(silentPeer.port())), qPrintable(line));
    QVERIFY2(line.size() > QString("up, not answering:  · Network 127.0.0.1:%1").arg(silentPeer.port()).size(),
             qPrintable(line)); // with a reason
    const auto *label = indicator()->findChild<QLabel *>("netLinkState");
    QVERIFY2(label->styleSheet().contains("rgb(154,91,0)"), qPrintable(label->styleSheet()));
    clickButton(ui->netConnect());
    QCOMPARE(indicator()->text(LinkKind::Net), QString("closed · Network"));
}

QTEST_MAIN(tst_CConnectFrame_link)
#include "tst_CConnectFrame_link.moc"
