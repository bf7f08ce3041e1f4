// Check marks and names belong to their cards: through Up, Down, Delete, Reset and Get each tick and
// each name stays on the card it was given to, and the next "Connect" reaches the card that was
// ticked. Also the confirmations of what cannot be undone (cancelled, nothing reaches the device)
// and what the card part refuses with a link open. Links go to loopback TCP peers only.
#include "ConnectFrameDriver.h"
#include "DeviceAnswers.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "panels/OperatorNotice.h"
#include "protocol/protocoladapter.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Rows = QList<QStringList>; // address, port, name, "x" when ticked or "-"

// Drives the connect panel through its driver against two loopback TCP peers and the one
// process-wide protocol adapter, checking the rows shown, the saved card file and the bytes a peer
// receives. Each row of a case gets a fresh scratch directory and a panel built from a card file
// written there, with the first and third cards ticked. Cleanup drops any link the adapter still
// holds, since the adapter outlives every case. openLink connects through the first ticked card
// and empties the peer's buffer, so later byte checks see only what the case itself sends.
const QList<int> TickedAtStart = {0, 2};

// Every case shares this one adapter, so a link opened in one row stays open until cleanup drops
// it.
protocoladapter &adapter()
{
    return protocoladapter::getInstance();
}

// Builds the expected shown row of a card: address, port and name from the card, then "x" or "-"
// for the tick, the same layout shownRows produces.
QStringList rowOf(const IpCardInfo &card, bool ticked)
{
    return {card.ip, card.port, card.alias, ticked ? "x" : "-"};
}

} // namespace

// Each slot with a _data twin runs once per row of its table, with init and cleanup around every
// row, so each row starts from the three cards with rows 0 and 2 ticked.
class tst_CConnectFrame_ticks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ticksAndNamesStayWithTheirCards_data();
    void ticksAndNamesStayWithTheirCards();
    void connectReachesTheTickedCardAfterAChange_data();
    void connectReachesTheTickedCardAfterAChange();
    void whatCannotBeUndoneAsksFirst_data();
    void whatCannotBeUndoneAsksFirst();
    void refusalsSayWhy_data();
    void refusalsSayWhy();

private:
    void makePanel(const QList<IpCardInfo> &cards);
    void openLink();
    // Sends a frame of its own through the adapter and waits for it: whatever arrives before it
    // was sent before it. True when the peer received exactly `before` followed by the marker.
    bool peerReceivedOnly(const QByteArray &before);
    Rows shownRows() const;

    // Listens where the first card points; openLink and every byte check use it.
    TcpPeer peer;
    // A second listener, reached only in connectReachesTheTickedCardAfterAChange; its port is in
    // none of the cards built in initTestCase.
    TcpPeer other;
    // The first card leads to the peer: "Connect" opens the link to it, as the first ticked card.
    QList<IpCardInfo> cards;
    // Recreated in init so one row's saved card file never reaches the next.
    std::unique_ptr<ScratchDir> dir;
    // Holds the panel; deleted only after the driver is reset, because the driver works on that
    // panel.
    QWidget *host = nullptr;
    CConnectFrame *panel = nullptr;
    std::unique_ptr<ConnectFrameDriver> ui;
};

void tst_CConnectFrame_ticks::initTestCase()
{
    // A zero port means a peer did not get to listen, and the cards below would then point
    // nowhere.
    QVERIFY(peer.port() && other.port());
    // Only Hall leads to a listening peer; the third card is made with no name argument.
    cards = {makeCard("127.0.0.1", QString::number(peer.port()), "Hall"), makeCard("127.0.0.12", "6812", "Stage"),
             makeCard("127.0.0.13", "6813")};
}

void tst_CConnectFrame_ticks::init()
{
    // A new scratch directory per row keeps each row's card file separate.
    dir = std::make_unique<ScratchDir>();
    QVERIFY(dir->isValid());
    makePanel(cards);
    // Ticks start on Hall and the third card, leaving Stage unticked; refusalsSayWhy clicks the
    // same rows again to untick them.
    for (int row : TickedAtStart)
        ui->clickCheck(row);
}

void tst_CConnectFrame_ticks::cleanup()
{
    // A link left open would carry into the next row and spoil its byte checks.
    if (adapter().isNetConnected())
        adapter().disconnectNet();
    // Drops the reply set for this row so the peer does not give it to a later row.
    peer.setResponder(nullptr);
    // Driver before host, since the driver acts on the panel shown inside host.
    ui.reset();
    delete host;
    host = nullptr;
    dir.reset();
}

void tst_CConnectFrame_ticks::makePanel(const QList<IpCardInfo> &cards)
{
    // makePanel can run twice in one row, as in refusalsSayWhy, so the old driver and host go
    // first in the same order as in cleanup.
    ui.reset();
    delete host;
    // The file is written before the panel is built, so the panel starts from exactly these cards.
    QVERIFY(writeCardFile(*dir, cards));
    host = new QWidget;
    panel = showConnectFrame(host);
    ui = std::make_unique<ConnectFrameDriver>(panel);
    QVERIFY(QTest::qWaitForWindowExposed(host));
}

void tst_CConnectFrame_ticks::openLink()
{
    // Counting accepts tells a new connection apart from one left over from an earlier row.
    const int acceptedBefore = peer.acceptedCount();
    answerStatusQueries(peer); // a silent device would cost a second per status query
    // Connect takes the first ticked card, Hall, which points at peer.
    QTest::mouseClick(ui->netConnect(), Qt::LeftButton);
    QVERIFY(adapter().isNetConnected());
    // Polled until the peer has taken exactly one new connection.
    QTRY_COMPARE(peer.acceptedCount(), acceptedBefore + 1);
    // Whatever the connect and the status answers left in the buffer is dropped, so checks see
    // only what the row itself sends.
    peer.clear();
}

bool tst_CConnectFrame_ticks::peerReceivedOnly(const QByteArray &before)
{
    // The spy records each frame the adapter emits through sendData as a spaced hex string,
    // including the marker set off on the next line.
    QSignalSpy echo(&adapter(), &protocoladapter::sendData);
    // setResolution(0) only serves to make the adapter send a frame; the marker's bytes are read
    // back from the spy, not assumed.
    adapter().setResolution(0);
    QByteArray marker;
    // Each emitted string loses its blanks and is decoded, for example "AB CD" gives the two bytes
    // AB CD; several frames are joined in order.
    for (const QList<QVariant> &frame : echo)
        marker += QByteArray::fromHex(frame.at(0).toString().remove(' ').toLatin1());
    // No frame emitted leaves nothing to wait for, which counts as a failed check rather than as
    // silence.
    if (marker.isEmpty())
        return false;
    // Bytes arrive in sending order over the one TCP link, so once before plus the marker have
    // come, anything sent earlier is in; for example before "HWC" and a 7-byte marker wait for 10
    // bytes.
    if (!peer.waitForBytes(before.size() + marker.size()))
        return false;
    // Any extra or different byte ahead of the marker makes the comparison fail.
    return peer.received() == before + marker;
}

Rows tst_CConnectFrame_ticks::shownRows() const
{
    Rows rows;
    const QList<bool> ticks = ui->checks();
    for (int r = 0; r < ui->rows(); ++r)
        rows << (ui->row(r) << (ticks.at(r) ? "x" : "-"));
    return rows;
}

void tst_CConnectFrame_ticks::ticksAndNamesStayWithTheirCards_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("current");
    QTest::addColumn<QByteArray>("reply"); // the device's answer to "Get"
    QTest::addColumn<Rows>("rows");
    // Expected rows for the state init leaves: Hall and the third card ticked, Stage not.
    const QStringList hall = rowOf(cards.at(0), true), stage = rowOf(cards.at(1), false),
                      third = rowOf(cards.at(2), true);
    // Down on row 0 swaps Hall with Stage, and Hall's tick goes with it to row 1.
    QTest::newRow("Down") << "Down" << 0 << QByteArray() << Rows{stage, hall, third};
    // Up on row 2 swaps the third card with Stage; both ticks stay on Hall and the third card.
    QTest::newRow("Up") << "Up" << 2 << QByteArray() << Rows{hall, third, stage};
    QTest::newRow("Up an unticked card") << "Up" << 1 << QByteArray() << Rows{stage, hall, third};
    QTest::newRow("Delete between") << "Delete" << 1 << QByteArray() << Rows{hall, third};
    QTest::newRow("Delete a ticked card") << "Delete" << 0 << QByteArray() << Rows{stage, third};
    // Reset empties the card's fields, but the tick stays on that row.
    QTest::newRow("Reset keeps the tick on the card")
        << "Reset" << 0 << QByteArray() << Rows{rowOf(IpCardInfo(), true), stage, third};
    // Hall is current, yet the reply names Stage's address, so Stage's row takes the reported port
    // while keeping its name and its unticked state.
    QTest::newRow("Get keeps the name of an unticked card")
        << "Get" << 0 << cardReply("HNW127.0.0.12,7000,255.0.0.0,127.0.0.1,AA-BB")
        << Rows{hall, {"127.0.0.12", "7000", "Stage", "-"}, third};
    // The reply names Hall's address while the third card is current; Hall keeps its name and tick
    // and only its port changes.
    QTest::newRow("Get keeps the name and the tick")
        << "Get" << 2 << cardReply("HNW127.0.0.1,7001,255.0.0.0,127.0.0.1,AA-BB")
        << Rows{{"127.0.0.1", "7001", "Hall", "x"}, stage, third};
}

void tst_CConnectFrame_ticks::ticksAndNamesStayWithTheirCards()
{
    QFETCH(QString, action);
    QFETCH(int, current);
    QFETCH(QByteArray, reply);
    openLink();
    // Set after openLink so the status answers carry this row's reply for Get; rows without Get
    // pass an empty one.
    answerStatusQueries(peer, reply);
    ui->makeCurrent(current);
    if (action == "Get") {
        QTest::mouseClick(ui->get(), Qt::LeftButton);
        // Get sends only its query; the answer comes from the responder set above.
        QCOMPARE(peer.received(), QByteArray("HWC"));
    } else {
        // Reset and Delete ask first, so the yes is queued before the action fires.
        if (action == "Reset" || action == "Delete")
            answerNextConfirmation(true);
        ui->menuAction(action)->trigger();
    }
    QTEST(shownRows(), "rows");

    // The file keeps the names; the ticks are the operator's choice of this session only.
    QFETCH(Rows, rows);
    // The panel is destroyed first, so the file read below is the one the panel left behind.
    ui.reset();
    delete host;
    // Nulled so the delete in cleanup does nothing.
    host = nullptr;
    const QJsonArray saved = QJsonDocument::fromJson(dir->read("ipmanager")).object().value("items").toArray();
    QCOMPARE(saved.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject card = saved.at(i).toObject();
        // mid(0, 3) leaves out the tick column, which the file does not hold.
        QCOMPARE((QStringList{card.value("ip").toString(), card.value("port").toString(), card.value("alias").toString()}),
                 rows.at(i).mid(0, 3));
    }
}

// With the card of the second peer ticked, a change to the list leaves the tick on that card:
// "Connect" reaches the second peer and never the first.
void tst_CConnectFrame_ticks::connectReachesTheTickedCardAfterAChange_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("current");
    QTest::newRow("Up") << "Up" << 1;
    QTest::newRow("Down") << "Down" << 0;
    QTest::newRow("Delete") << "Delete" << 0;
}

void tst_CConnectFrame_ticks::connectReachesTheTickedCardAfterAChange()
{
    QFETCH(QString, action);
    QFETCH(int, current);
    // A new panel with two loopback cards, the first to peer and the second to other; only the
    // second gets ticked.
    makePanel({makeCard("127.0.0.1", QString::number(peer.port()), "first"),
               makeCard("127.0.0.1", QString::number(other.port()), "second")});
    const int acceptedBefore = peer.acceptedCount();
    ui->clickCheck(1);
    // Every action here leaves the second card at row 0, so a tick that stayed on row 1 would sit
    // on the first card, or on no card after Delete.
    ui->makeCurrent(current);
    if (action == "Delete")
        answerNextConfirmation(true);
    ui->menuAction(action)->trigger();
    QTest::mouseClick(ui->netConnect(), Qt::LeftButton);
    QVERIFY(adapter().isNetConnected());
    // Polled until other has a client, which the connect gives it.
    QTRY_VERIFY(other.hasClient());
    // An unchanged accept count shows no connection reached the first card.
    QCOMPARE(peer.acceptedCount(), acceptedBefore);
}

void tst_CConnectFrame_ticks::whatCannotBeUndoneAsksFirst_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("newIp"); // "Setting": the address typed
    QTest::addColumn<bool>("goAhead");
    QTest::addColumn<QStringList>("named"); // what the question names
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<Rows>("rows");
    const QStringList hall = rowOf(cards.at(0), true), stage = rowOf(cards.at(1), false),
                      third = rowOf(cards.at(2), true);
    const Rows unchanged = {hall, stage, third};
    // Before it asks, the question says where the reset card will answer.
    QTest::newRow("Reset") << "Reset" << QString() << true << QStringList{"Stage", "127.0.0.12", "192.168.1.168:6800"}
                           << QByteArray("HWR")
                           << Rows{hall, rowOf(IpCardInfo(), false), third};
    QTest::newRow("Reset cancelled") << "Reset" << QString() << false << QStringList{"Stage", "127.0.0.12"}
                                     << QByteArray() << unchanged;
    // A confirmed Setting counts as a move even when the typed address is the one the card already
    // has, so the link is given up here too.
    QTest::newRow("Setting, same address keeps the name")
        << "Setting" << "127.0.0.12" << true << QStringList{"Stage", "127.0.0.12", "255.0.0.0"}
        << QByteArray("HWS127.0.0.12.255.0.0.0.127.0.0.1") << unchanged;
    // The frame is built from the typed address, mask and gateway; the row keeps its name and port
    // and takes the new address.
    QTest::newRow("Setting, new address keeps the name")
        << "Setting" << "127.0.0.22" << true << QStringList{"Stage", "127.0.0.12", "127.0.0.22"}
        << QByteArray("HWS127.0.0.22.255.0.0.0.127.0.0.1") << Rows{hall, {"127.0.0.22", "6812", "Stage", "-"}, third};
    QTest::newRow("Setting cancelled") << "Setting" << "127.0.0.22" << false
                                       << QStringList{"Stage", "127.0.0.12", "127.0.0.22"} << QByteArray() << unchanged;
    // Clear names the number of cards, three, and empties the list without sending anything.
    QTest::newRow("Clear") << "Clear" << QString() << true << QStringList{"3"} << QByteArray() << Rows{};
    QTest::newRow("Clear cancelled") << "Clear" << QString() << false << QStringList{"3"} << QByteArray() << unchanged;
    QTest::newRow("Delete") << "Delete" << QString() << true << QStringList{"Stage", "127.0.0.12"} << QByteArray()
                            << Rows{hall, third};
    QTest::newRow("Delete cancelled") << "Delete" << QString() << false << QStringList{"Stage", "127.0.0.12"}
                                      << QByteArray() << unchanged;
}

void tst_CConnectFrame_ticks::whatCannotBeUndoneAsksFirst()
{
    QFETCH(QString, action);
    QFETCH(QString, newIp);
    QFETCH(bool, goAhead);
    QFETCH(QStringList, named);
    QFETCH(QByteArray, sent);
    openLink();
    // Row 1 is Stage, which is unticked and is not the card the link goes through.
    ui->makeCurrent(1);
    std::shared_ptr<ConfirmSeen> asked;
    if (action == "Setting") {
        // Returns what the setting dialog and the confirmation saw; the dialog is filled with the
        // new address, a mask and a gateway, and goAhead answers the question that follows.
        const auto answers = acceptNextSetting(newIp, "255.0.0.0", "127.0.0.1", goAhead);
        QTest::mouseClick(ui->setting(), Qt::LeftButton);
        QVERIFY(answers.first->opened);
        asked = answers.second;
    } else {
        asked = answerNextConfirmation(goAhead);
        if (action == "Clear")
            QTest::mouseClick(ui->clear(), Qt::LeftButton);
        else
            ui->menuAction(action)->trigger();
    }
    // Every action must ask, whatever the answer.
    QVERIFY(asked->opened);
    for (const QString &name : named)
        QVERIFY2(asked->question.contains(name), qPrintable(asked->question + " does not name " + name));
    QTEST(shownRows(), "rows");
    // A card that moves gives up the link; everything else keeps it.
    const bool moved = goAhead && action != "Clear" && action != "Delete";
    QCOMPARE(adapter().isNetConnected(), !moved);
    // moved holds only for a confirmed Reset or Setting, which end the link after sending; the
    // peer must then hold exactly the expected frame.
    if (moved) {
        QVERIFY(peer.waitForBytes(sent.size()));
        QCOMPARE(peer.received(), sent);
    } else {
        // For cancelled actions, Clear and Delete the link is still up; the marker arriving with
        // nothing before it shows nothing reached the device.
        QVERIFY(peerReceivedOnly(QByteArray()));
    }
}

void tst_CConnectFrame_ticks::refusalsSayWhy_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("untick");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("reason");
    // Unticking both rows init ticked leaves no card ticked.
    QTest::newRow("Connect, nothing ticked") << "Connect" << TickedAtStart << QByteArray()
                                             << "Connect: tick the card to connect to.";
    QTest::newRow("Connect, card without a port")
        << "Connect" << QList<int>{} << QByteArray()
        << "Connect: the card \"Hall\" (127.0.0.1) has no usable address and port."; // port cleared below
    // Both Get rows open a link first and feed reply as the device's answer.
    QTest::newRow("Get, answer no card") << "Get" << QList<int>{} << cardReply("ERR") << "Get: the device's answer is no card.";
    QTest::newRow("Get, card not listed") << "Get" << QList<int>{} << cardReply("HNW127.0.0.99,6800,255.0.0.0,127.0.0.1,AA")
                                          << "Get: the device reports the card 127.0.0.99, which is not in the list.";
}

void tst_CConnectFrame_ticks::refusalsSayWhy()
{
    QFETCH(QString, action);
    QFETCH(QList<int>, untick);
    QFETCH(QByteArray, reply);
    // This row needs a panel whose Hall card has no port; that new panel gets its tick on Hall by
    // hand.
    if (QTest::currentDataTag() == QByteArray("Connect, card without a port")) {
        QList<IpCardInfo> changed = cards;
        changed[0].port.clear();
        makePanel(changed);
        ui->clickCheck(0);
    }
    for (int row : untick)
        ui->clickCheck(row);
    // Spy set after the setup clicks, so only the refusal from the action is counted.
    QSignalSpy said(&OperatorNotice::instance(), &OperatorNotice::refused);
    const int acceptedBefore = peer.acceptedCount();
    if (action == "Connect") {
        QTest::mouseClick(ui->netConnect(), Qt::LeftButton);
        // No link is made, and peer sees no new connection.
        QVERIFY(!adapter().isConnected());
        QCOMPARE(peer.acceptedCount(), acceptedBefore);
    } else {
        openLink();
        answerStatusQueries(peer, reply);
        QTest::mouseClick(ui->get(), Qt::LeftButton);
        // The Get query is all the peer receives; a refused answer leads to no further command.
        QVERIFY(peerReceivedOnly("HWC"));
    }
    QCOMPARE(said.size(), 1);
    QTEST(said.at(0).at(0).toString(), "reason");
    // The expected names come from cards in row order, which also fits the port-less panel, as its
    // names are the same.
    for (int r = 0; r < cards.size(); ++r)
        QCOMPARE(ui->row(r).at(2), cards.at(r).alias); // no name lost
}

QTEST_MAIN(tst_CConnectFrame_ticks)
#include "tst_CConnectFrame_ticks.moc"
