// The whole panel against matrix-sim over TCP on loopback: the real main window is clicked through
// as an operator uses it, linked to the first checked card of its card list, and after each step
// the simulator's report and the state it holds (read back over its serial line) show what the
// device made of it. The protocol adapter and the settings snapshot are one per process, so the
// cases run in the order declared, each starting from where the last left the window and the
// device.
#include "E2eSession.h"
#include "WidgetFinder.h"
#include "protocol/CommandBuilder.h"
#include "protocol/protocoladapter.h"

#include <QComboBox>
#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

QList<int> oneByOne(QList<int> routes)
{
    for (int k = 0; k < 4; ++k)
        routes[k] = k;
    return routes;
}

} // namespace

class tst_e2e_net : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsWithTheCardsOfTheFile();
    void connectGoesToTheUpperCheckedCard();
    void firstSwitchSelectsTheMatrix();
    void switchAllRoutesEveryOutput();
    void oneByOneRoutesTheFirstFour();
    void languageSwitchInTheMiddle_data() { E2eSession::languageRows(); }
    void languageSwitchInTheMiddle() { s.languageSwitch(routes); }
    void spliceControls_data() { E2eSession::spliceControlRows(0); }
    void spliceControls() { s.spliceControl(); }
    void resolution_data() { E2eSession::resolutionRows(); }
    void resolution() { s.resolution(); }
    void consoleTextAndHex() { s.consoleTextAndHex(); }
    void getUpdatesTheCardOnly();
    void settingMovesTheCardAndTheLinkFollows();
    void resetGivesUpTheLink();
    void editedCardReachesTheDeviceAgain();
    void addAndNameACard();
    void closingTheLink();
    void filesAfterTheWindowIsGone();
    void cleanupTestCase();

private:
    ConnectFrameDriver connection() const { return s.ui->connection(); }
    void connectNet();
    void checkLinkShown(bool open) const;

    E2eSession s{E2eSession::Link::Tcp};
    QList<int> routes = E2eSession::allOn(0); // what the device routes, as the cases go
    QString portShown;                         // the serial port the window showed last
};

void tst_e2e_net::initTestCase()
{
    QVERIFY(s.prepare());
    QVERIFY(s.startSimulator());
    QVERIFY2(s.openProbe(), qPrintable(s.probe->error()));
    // Nothing listens on the second card's address.
    QVERIFY(writeCardFile(s.dir, {makeCard("127.0.0.1", s.simPort(), "Hall"), makeCard("127.0.0.2", s.simPort(), "Stage")}));
    s.openWindow();
}

void tst_e2e_net::checkLinkShown(bool open) const
{
    QCOMPARE(connection().netConnect()->text(), QString(open ? "Disconnect" : "Connect"));
    QCOMPARE(connection().ipEdit()->isEnabled(), !open);
    QCOMPARE(connection().netPortEdit()->isEnabled(), !open);
    QCOMPARE(connection().get()->isEnabled(), open);
    QCOMPARE(connection().setting()->isEnabled(), open);
}

void tst_e2e_net::connectNet()
{
    clickButton(connection().netConnect());
    QVERIFY(s.expect("client connected from 127\\."));
    checkLinkShown(true);
}

void tst_e2e_net::startsWithTheCardsOfTheFile()
{
    QCOMPARE(connection().shownRows(),
             (QList<QStringList>{{"127.0.0.1", s.simPort(), "Hall"}, {"127.0.0.2", s.simPort(), "Stage"}}));
    QCOMPARE(connection().checks(), (QList<bool>{false, false}));
    QCOMPARE(connection().netConnect()->text(), QString("Connect"));
}

void tst_e2e_net::connectGoesToTheUpperCheckedCard()
{
    clickButton(connection().all());
    QCOMPARE(connection().checks(), (QList<bool>{true, true}));
    connectNet();
    QVERIFY(protocoladapter::getInstance().isNetConnected());
}

// The adapter starts from every output on the first input. While the link's routes are unread,
// the panel first asks, naming the outputs that route sets too.
void tst_e2e_net::firstSwitchSelectsTheMatrix()
{
    const bool unread = !protocoladapter::getInstance().lastRouteReplyRead();
    QVERIFY(WindowDriver::clickAll(s.ui->switcher(), {"Input 2", "Output 3", "Output 16"}));
    ModalQuestion asked;
    QVERIFY(WindowDriver::clickRoute(s.ui->switcher(), "Switch", &asked));
    QCOMPARE(asked.asked, unread ? 1 : 0);
    if (unread)
        QCOMPARE(asked.details, QString("Outputs 1–2, 4–15 will be set to Input 1."));
    QVERIFY(s.expect("matrix group selected"));
    QVERIFY(s.expect("route table: outputs 3, 16 now show input 2"));
    routes[2] = routes[15] = 1;
    DeviceState device;
    QVERIFY(s.readDevice(device));
    QCOMPARE(device.routes, routes);
}

void tst_e2e_net::switchAllRoutesEveryOutput()
{
    routes = E2eSession::allOn(3);
    s.route({"Input 4", "Switch All"}, routes);
}

void tst_e2e_net::oneByOneRoutesTheFirstFour()
{
    routes = oneByOne(routes);
    s.route({"One By One"}, routes);
}

// "Get" over TCP: the card with the reported address takes the device's fields and keeps its name;
// the address editors keep what the operator clicked.
void tst_e2e_net::getUpdatesTheCardOnly()
{
    connection().clickRow(1);
    QCOMPARE(connection().ipEdit()->text(), QString("127.0.0.2"));
    clickButton(connection().get());
    QVERIFY(s.expect("network card query answered"));
    QCOMPARE(connection().shownRows(),
             (QList<QStringList>{{"127.0.0.1", s.simPort(), "Hall"}, {"127.0.0.2", s.simPort(), "Stage"}}));
    QCOMPARE(connection().ipEdit()->text(), QString("127.0.0.2"));
    QCOMPARE(connection().netPortEdit()->text(), s.simPort());
    QCOMPARE(connection().cardShown(0).mac, E2eSession::SimMac);
}

void tst_e2e_net::settingMovesTheCardAndTheLinkFollows()
{
    connection().makeCurrent(0);
    const auto seen = acceptNextSetting("127.0.0.9", "255.0.0.0", "127.0.0.1");
    clickButton(connection().setting());
    QVERIFY(seen.first->opened);
    QVERIFY(seen.second->opened);
    checkLinkShown(false); // the card takes its new address: the old link is given up
    QVERIFY(s.expect("network card set: address 127\\.0\\.0\\.9, mask 255\\.0\\.0\\.0, gateway 127\\.0\\.0\\.1"));
    QVERIFY(s.expectSimulator("network card moved: listening on TCP 127\\.0\\.0\\.9:" + s.simPort()));
    QCOMPARE(connection().row(0), (QStringList{"127.0.0.9", s.simPort(), "Hall"})); // a new address, the same card

    connectNet(); // the upper checked card, at its new address
    routes = oneByOne(routes);
    s.route({"One By One"}, routes);
}

// The card forgets its address: the link goes, and the card the table now shows carries the
// factory address, which nothing here may connect to; it is deleted at once.
void tst_e2e_net::resetGivesUpTheLink()
{
    connection().makeCurrent(0);
    const auto asked = answerNextConfirmation(true);
    connection().menuAction("Reset")->trigger();
    QVERIFY(asked->opened);
    checkLinkShown(false);
    QVERIFY(s.expect("network card reset to its defaults"));
    QVERIFY(s.expectSimulator("192\\.168\\.1\\.168 is not a loopback address: stored only, still listening on "
                              "127\\.0\\.0\\.9:"
                              + s.simPort()));
    QCOMPARE(connection().row(0), (QStringList{"192.168.1.168", "6800", ""}));

    connection().makeCurrent(0);
    const auto deleting = answerNextConfirmation(true);
    connection().menuAction("Delete")->trigger();
    QVERIFY(deleting->opened);
    QCOMPARE(connection().shownRows(), (QList<QStringList>{{"127.0.0.2", s.simPort(), "Stage"}}));
    QCOMPARE(connection().checks(), QList<bool>{true}); // the tick "All" gave it stays
}

void tst_e2e_net::editedCardReachesTheDeviceAgain()
{
    const auto seen = acceptNextCardDialog("127.0.0.9");
    connection().doubleClickRow(0);
    QVERIFY(seen->opened);
    QCOMPARE(connection().row(0), (QStringList{"127.0.0.9", s.simPort(), ""}));
    QCOMPARE(connection().checks(), QList<bool>{true});
    connectNet();
    routes = E2eSession::allOn(1); // the input ticked since the language switch
    s.route({"Switch All"}, routes);
}

void tst_e2e_net::addAndNameACard()
{
    const auto seen = acceptNextNewCard("127.0.0.50");
    clickButton(connection().add());
    QVERIFY(seen->opened);
    QCOMPARE(connection().row(1), (QStringList{"127.0.0.50", "6800", ""}));
    QCOMPARE(connection().checks(), (QList<bool>{true, false}));

    connection().makeCurrent(1);
    const auto named = answerNextNameDialog("Bühne 2");
    connection().menuAction("Set Alias")->trigger();
    QVERIFY(*named);
    QCOMPARE(connection().row(1).at(2), QString("Bühne 2"));
}

void tst_e2e_net::closingTheLink()
{
    clickButton(connection().netConnect());
    checkLinkShown(false);
    QVERIFY(s.expect("client 127\\.\\S+ disconnected"));
    QVERIFY(!protocoladapter::getInstance().isConnected());
    portShown = connection().portList()->currentText();
}

void tst_e2e_net::filesAfterTheWindowIsGone()
{
    s.closeWindow();
    QCOMPARE(s.iniValue("UserData.ini", "Port").toString(), portShown);
    QCOMPARE(s.iniValue("UserData.ini", "Baud").toString(), QString("9600"));
    QCOMPARE(s.iniValue("UserData.ini", "audio").toString(), QString("0"));
    QCOMPARE(s.iniValue("AppConfig.ini", "langType").toInt(), 2);
    QCOMPARE(s.iniValue("AliasConfig.ini", "InputAlias/5"), QVariant(QString())); // unnamed: the key is there, empty
    const QVariantList cards = s.cardFile();
    QCOMPARE(cards, (QVariantList{E2eSession::card("127.0.0.9", s.simPort(), "255.255.255.0", "192.168.1.1",
                                                    "00-0A-35-00-00-01", ""),
                                  E2eSession::card("127.0.0.50", "6800", "255.255.255.0", "192.168.1.1", "", "Bühne 2")}));
    for (const QVariant &card : cards)
        QVERIFY(QHostAddress(card.toMap().value("ip").toString()).isLoopback());
}

void tst_e2e_net::cleanupTestCase()
{
    s.closeWindow();
    QVERIFY(s.stopSimulator());
}

QTEST_MAIN(tst_e2e_net)
#include "tst_e2e_net.moc"
