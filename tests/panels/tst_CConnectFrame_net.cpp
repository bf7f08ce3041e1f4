// The connection panel's network link to loopback TCP peers. Every card in the list names
// 127.0.0.1, so even a panel that picked the wrong card could reach nothing else; the card that
// "Reset" turns into 192.168.1.168 is one that is not checked. The adapter is one per process: the
// cases share one panel and run in the order declared (refused, connect, traffic, setting, reset).
#include "ConnectFrameDriver.h"
#include "DebugLines.h"
#include "DeviceAnswers.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "panels/OperatorNotice.h"
#include "protocol/protocoladapter.h"
#include "service/ControlServer.h"

#include <QLabel>
#include <QLocalServer>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// The cases share one host, panel and driver, so each starts from the state the previous case
// left: which rows are checked, whether the link is open, and what the peers have received.
class tst_CConnectFrame_net : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void withNothingCheckedConnectDoesNothing();
    void refusedConnectionKeepsTheControls();
    void aDeviceAServiceHoldsIsNotOpenedAgain();
    void connectsToTheFirstCheckedCard();
    void getUpdatesTheFirstMatchingCard_data();
    void getUpdatesTheFirstMatchingCard();
    void disconnectRestoresTheControls();
    void settingWritesTheCardAndGivesUpTheLink();
    void settingNeedsTheMaskAndGateway();
    void resetResetsTheCurrentCardAndGivesUpTheLink();
    void cardFileAfterThePanelIsDestroyed();

private:
    void connectToFirstPeer();
    void expectNetLinkClosed();
    ScratchDir dir;
    TcpPeer first;
    TcpPeer second;
    // Comes from TcpPeer::closedPort; rows 0 and 1 point at it, so a connect through either of
    // them is refused.
    quint16 refusedPort = 0;
    QWidget *host = nullptr;
    CConnectFrame *panel = nullptr;
    std::unique_ptr<ConnectFrameDriver> ui;
};

// Rows: 0 never checked, 1 refused, 2 first peer, 3 second peer.
void tst_CConnectFrame_net::initTestCase()
{
    showDebugLines(); // the suite checks the program's debug lines
    QVERIFY(dir.isValid());
    QVERIFY(first.port() && second.port());
    refusedPort = TcpPeer::closedPort();
    QVERIFY(writeCardFile(dir, {makeCard("127.0.0.1", QString::number(refusedPort), "spare"),
                                makeCard("127.0.0.1", QString::number(refusedPort), "refused"),
                                makeCard("127.0.0.1", QString::number(first.port()), "first"),
                                makeCard("127.0.0.1", QString::number(second.port()), "second")}));
    answerStatusQueries(first); // the panel reads the device's state on every new link
    host = new QWidget;
    panel = showConnectFrame(host);
    ui = std::make_unique<ConnectFrameDriver>(panel);
    QVERIFY(QTest::qWaitForWindowExposed(host));
}

void tst_CConnectFrame_net::cleanupTestCase()
{
    delete host;
}

void tst_CConnectFrame_net::expectNetLinkClosed()
{
    // Checks the adapter and the controls together: the address and port editors can be edited
    // again, and Setting and Get, which need a link, are disabled.
    QVERIFY(!protocoladapter::getInstance().isNetConnected());
    QVERIFY(ui->ipEdit()->isEnabled());
    QVERIFY(ui->netPortEdit()->isEnabled());
    QVERIFY(!ui->setting()->isEnabled());
    QVERIFY(!ui->get()->isEnabled());
}

void tst_CConnectFrame_net::withNothingCheckedConnectDoesNothing()
{
    // All four rows start unchecked, so the click finds no card: the button text stays and the
    // first peer never sees a client.
    QTest::mouseClick(ui->netConnect(), Qt::LeftButton);
    QCOMPARE(ui->netConnect()->text(), QString("Connect"));
    expectNetLinkClosed();
    QVERIFY(!first.hasClient());
}

void tst_CConnectFrame_net::refusedConnectionKeepsTheControls()
{
    // clickCheck toggles a row, and the row is clicked again at the end so later cases start with
    // nothing checked.
    ui->clickCheck(1);
    QCOMPARE(ui->checks(), (QList<bool>{false, true, false, false}));
    // The panel logs this line when a connect fails; the test fails if the line never comes.
    QTest::ignoreMessage(QtDebugMsg, "can't connect to service");
    QTest::mouseClick(ui->netConnect(), Qt::LeftButton);
    QCOMPARE(ui->netConnect()->text(), QString("Connect"));
    expectNetLinkClosed();
    ui->clickCheck(1);
}

// matrixd holds the second card's device (its local socket answers): the panel opens no link of
// its own to it, and says who holds it.
void tst_CConnectFrame_net::aDeviceAServiceHoldsIsNotOpenedAgain()
{
    // The runtime directory points at the scratch directory only around the click, so the service
    // socket and the name the panel checks are both built under that path.
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    QLocalServer service;
    // The local name comes from the second peer's host and port, which is the card row 3 names.
    QVERIFY(service.listen(ControlServer::localNameFor(QStringLiteral("localhost:%1").arg(second.port()))));
    QSignalSpy notices(&OperatorNotice::instance(), &OperatorNotice::refused);
    // Row 3 is checked only around the click and then unchecked again, so no row is left checked.
    ui->clickCheck(3);
    QTest::mouseClick(ui->netConnect(), Qt::LeftButton);
    ui->clickCheck(3);
    qunsetenv("XDG_RUNTIME_DIR");

    expectNetLinkClosed();
    // The wait gives a stray TCP connect time to arrive, so a zero count means none was made.
    QTest::qWait(100);
    QCOMPARE(second.acceptedCount(), 0);
    QCOMPARE(notices.size(), 1);
    // The notice text is the first argument of the first emission, and it must name the server by
    // its full path.
    const QString notice = notices.first().first().toString();
    QVERIFY2(notice.contains(QStringLiteral("is held by a service on this machine (%1)").arg(service.fullServerName())),
             qPrintable(notice));
}

// Used by the cases that need a live link: it expects the "Connect to" debug line, checks the
// adapter at once, then waits until the peer has accepted the client.
void tst_CConnectFrame_net::connectToFirstPeer()
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Connect to "));
    QTest::mouseClick(ui->netConnect(), Qt::LeftButton);
    QVERIFY(protocoladapter::getInstance().isNetConnected());
    QTRY_VERIFY(first.hasClient());
}

void tst_CConnectFrame_net::connectsToTheFirstCheckedCard()
{
    // Row 3 is checked before row 2, yet the first peer is reached: the panel takes the first
    // checked row in list order, not the last row clicked.
    ui->clickCheck(3);
    ui->clickCheck(2);
    QCOMPARE(ui->checks(), (QList<bool>{false, false, true, true}));
    connectToFirstPeer();
    QVERIFY(!second.hasClient());

    QCOMPARE(ui->netConnect()->text(), QString("Disconnect"));
    QVERIFY(!ui->ipEdit()->isEnabled());
    QVERIFY(!ui->netPortEdit()->isEnabled());
    QVERIFY(ui->setting()->isEnabled());
    QVERIFY(ui->get()->isEnabled());
    // The serial link's controls are not touched.
    QCOMPARE(ui->serialConnect()->text(), QString("Connect"));
    QVERIFY(ui->portList()->isEnabled());
    QVERIFY(ui->baudList()->isEnabled());
}

// Every card has the address 127.0.0.1: a reply for it updates the first of them (row 0).
void tst_CConnectFrame_net::getUpdatesTheFirstMatchingCard_data()
{
    // row0 is what row 0 must read after the reply; rows 1 and 2 are checked in the test body.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("row0");
    const QStringList spare = {"127.0.0.1", QString::number(refusedPort), "spare"};
    // A reply with only address and port is rejected with a two-field diagnostic, and row 0 stays
    // as written.
    QTest::newRow("short reply") << cardReply("HNW127.0.0.1,6800") << spare;
    // Five fields, but no row holds this address, so nothing changes.
    QTest::newRow("unknown address") << cardReply("HNW127.0.0.9,6800,255.0.0.0,127.0.0.254,AA") << spare;
    QTest::newRow("listed address") << cardReply("HNW127.0.0.1,6900,255.0.0.0,127.0.0.254,AA-BB")
                                    << QStringList{"127.0.0.1", "6900", "spare"};
}

void tst_CConnectFrame_net::getUpdatesTheFirstMatchingCard()
{
    QFETCH(QByteArray, reply);
    // The peer answers the card query with this row's reply; the default answers are restored at
    // the end so later links still get their status answers.
    answerStatusQueries(first, reply);
    first.clear();
    // This marker in the address editor must survive, because over the network the reply goes only
    // to the card list.
    ui->ipEdit()->setText("1.1.1.1");
    if (QTest::currentDataTag() == QByteArray("short reply"))
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("reply with 2 fields"));

    QTest::mouseClick(ui->get(), Qt::LeftButton);

    QCOMPARE(first.received(), QByteArray("HWC"));
    // Rows 1 and 2 hold the same address yet stay as written, so only the first match is updated.
    QTEST(ui->row(0), "row0");
    QCOMPARE(ui->row(1), (QStringList{"127.0.0.1", QString::number(refusedPort), "refused"}));
    QCOMPARE(ui->row(2), (QStringList{"127.0.0.1", QString::number(first.port()), "first"}));
    // Only a serial link shows the reply in the editors.
    QCOMPARE(ui->ipEdit()->text(), QString("1.1.1.1"));
    answerStatusQueries(first);
}

void tst_CConnectFrame_net::disconnectRestoresTheControls()
{
    QTest::mouseClick(ui->netConnect(), Qt::LeftButton);
    QCOMPARE(ui->netConnect()->text(), QString("Connect"));
    expectNetLinkClosed();
    // QTRY waits until the peer sees the socket close.
    QTRY_VERIFY(!first.hasClient());
}

void tst_CConnectFrame_net::settingWritesTheCardAndGivesUpTheLink()
{
    connectToFirstPeer();
    first.clear();
    // The first peer's row becomes the current card, which is the one Setting writes.
    ui->makeCurrent(2);
    // The dialog's address is left empty and only the mask and gateway are given; the command
    // below shows that the card's own address is kept.
    const auto seen = acceptNextSetting(QString(), "255.0.0.0", "127.0.0.254");
    QTest::mouseClick(ui->setting(), Qt::LeftButton);
    // Both dialogs opened, and the first was given the current card, since its port is the first
    // peer's.
    QVERIFY(seen.first->opened);
    QVERIFY(seen.second->opened);
    QCOMPARE(seen.first->card.port, QString::number(first.port()));

    const QByteArray command = "HWS127.0.0.1.255.0.0.0.127.0.0.254";
    QVERIFY(first.waitForBytes(command.size()));
    QCOMPARE(first.received(), command);
    // The card keeps its address, so it keeps its name.
    QCOMPARE(ui->row(2), (QStringList{"127.0.0.1", QString::number(first.port()), "first"}));
    // After the write the panel closes the network link.
    QCOMPARE(ui->netConnect()->text(), QString("Connect"));
    expectNetLinkClosed();
}

// A card may be listed without mask and gateway; writing its settings asks for them.
void tst_CConnectFrame_net::settingNeedsTheMaskAndGateway()
{
    connectToFirstPeer();
    first.clear();
    ui->makeCurrent(2);
    // The modal runs inside the click, so the lambda reports through a shared string that outlives
    // its own copy of the capture.
    auto reason = std::make_shared<QString>();
    onNextModal([=](QWidget *modal) {
        modal->findChildren<CIPEdit *>().at(1)->setText(QString()); // the mask
        QTest::mouseClick(dialogButton(modal, "OK"), Qt::LeftButton);
        auto *shown = modal->findChild<QLabel *>("reasonLabel");
        // OK with an empty mask keeps the dialog open and shows the reason; the text is taken only
        // when the label is actually visible.
        if (modal->isVisible() && shown && shown->isVisible())
            *reason = shown->text();
        // Cancel closes the dialog so the Setting click can return.
        if (modal->isVisible())
            QTest::mouseClick(dialogButton(modal, "Cancel"), Qt::LeftButton);
    });
    QTest::mouseClick(ui->setting(), Qt::LeftButton);
    QCOMPARE(*reason, QString("The subnet mask is missing a number."));
    QTest::qWait(100);
    // Nothing reached the peer and the link is still open; the link is closed here so the next
    // case starts with it closed.
    QCOMPARE(first.received(), QByteArray());
    QVERIFY(protocoladapter::getInstance().isNetConnected());
    QTest::mouseClick(ui->netConnect(), Qt::LeftButton);
    expectNetLinkClosed();
}

void tst_CConnectFrame_net::resetResetsTheCurrentCardAndGivesUpTheLink()
{
    connectToFirstPeer();
    first.clear();
    // Row 1 is current, not the row of the peer behind the link: Reset acts on the current card.
    ui->makeCurrent(1);
    const auto asked = answerNextConfirmation(true);
    ui->menuAction("Reset")->trigger();
    QVERIFY(asked->opened);
    QVERIFY(first.waitForBytes(3));
    QCOMPARE(first.received(), QByteArray("HWR"));
    QCOMPARE(ui->row(1), (QStringList{"192.168.1.168", "6800", ""}));
    QCOMPARE(ui->checks(), (QList<bool>{false, false, true, true}));
    QCOMPARE(ui->netConnect()->text(), QString("Connect"));
    expectNetLinkClosed();
}

void tst_CConnectFrame_net::cardFileAfterThePanelIsDestroyed()
{
    // Deleting the host destroys the panel, which writes the card list to the ipmanager file in
    // the scratch directory.
    delete host;
    host = nullptr;
    const QJsonArray items = QJsonDocument::fromJson(dir.read("ipmanager")).object().value("items").toArray();
    QCOMPARE(items.size(), 4);
    // Row 0 as the listed-address reply left it, including mask, gateway and MAC.
    IpCardInfo fromReply = makeCard("127.0.0.1", "6900", "spare");
    fromReply.subnet = "255.0.0.0";
    fromReply.gateway = "127.0.0.254";
    fromReply.mac = "AA-BB";
    QCOMPARE(items.at(0).toObject(), cardJson(fromReply));
    IpCardInfo set = makeCard("127.0.0.1", QString::number(first.port()), "first");
    set.subnet = "255.0.0.0";
    set.gateway = "127.0.0.254";
    // The reset row is saved as a default IpCardInfo, and the written card keeps the mask and
    // gateway from the setting case.
    QCOMPARE(items.at(1).toObject(), cardJson(IpCardInfo()));
    QCOMPARE(items.at(2).toObject(), cardJson(set));
    QCOMPARE(items.at(3).toObject(), cardJson(makeCard("127.0.0.1", QString::number(second.port()), "second")));
}

QTEST_MAIN(tst_CConnectFrame_net)
#include "tst_CConnectFrame_net.moc"
