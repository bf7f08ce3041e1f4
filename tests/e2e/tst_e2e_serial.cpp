// The whole panel against matrix-sim over its serial line (a pseudo-terminal named by the saved
// port in UserData.ini): the real main window is clicked through as an operator uses it, and
// after each step the simulator's report and the state it holds (read back over its network
// card) show what the device made of it. The protocol adapter and the settings snapshot are one
// per process, so the cases run in the order declared, each starting from where the last left
// the window and the device.
#include "E2eSession.h"
#include "WidgetFinder.h"
#include "protocol/CommandBuilder.h"
#include "protocol/protocoladapter.h"
#include "settings/SettingsSnapshot.h"
#include "widgets/CheckBoxWithMenu.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTcpSocket>
#include <QtTest>

namespace {

const QStringList StatusQueries = {"C5 3A 03 10 81 00 93", "C5 3A 03 10 82 00 94", "C5 3A 03 10 83 00 95"};

// What another panel left on the device before this one starts.
QList<int> presetRoutes()
{
    QList<int> routes;
    for (int k = 0; k < CommandBuilder::OutputCount; ++k)
        routes << (k * 3 + 2) % 5; // inputs 1 to 5
    return routes;
}
constexpr int PresetTurnMask = 1 << 1 | 1 << 8; // displays 2 and 9 turned

} // namespace

class tst_e2e_serial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsOnTheSavedLine();
    void connectingReadsTheDevice();
    void switchKeepsTheOtherOutputsOfTheDevice();
    void switchAllRoutesEveryOutput();
    void oneByOneRoutesTheFirstFour();
    void languageSwitchInTheMiddle_data() { E2eSession::languageRows(); }
    void languageSwitchInTheMiddle() { s.languageSwitch(routes); }
    void spliceControls_data() { E2eSession::spliceControlRows(PresetTurnMask); }
    void spliceControls() { s.spliceControl(); }
    void resolution_data() { E2eSession::resolutionRows(); }
    void resolution() { s.resolution(); }
    void consoleTextAndHex() { s.consoleTextAndHex(); }
    void matrixIdZeroDropsEveryD();
    void getReadsTheCardIntoTheEditors();
    void settingMovesTheListener();
    void resetLeavesTheListenerAlone();
    void settingBringsTheCardBack();
    void cardAlias();
    void renameAnOutput();
    void closingAndReopeningTheLink();
    void filesAfterTheWindowIsGone();
    void cleanupTestCase();

private:
    ConnectFrameDriver connection() const { return s.ui->connection(); }
    QString rowIp(int row) const { return connection().row(row).at(0); }
    void get();

    E2eSession s{E2eSession::Link::Serial};
    QList<int> routes = presetRoutes(); // what the device routes, as the cases go
};

void tst_e2e_serial::initTestCase()
{
    QVERIFY(s.prepare());
    QVERIFY(s.startSimulator());
    QVERIFY2(s.openProbe(), qPrintable(s.probe->error()));

    // Another panel set the wall, the routes and two turned displays.
    const CommandBuilder builder;
    QMap<int, int> table;
    for (int k = 0; k < routes.size(); ++k)
        table.insert(k, routes.at(k));
    int mask = 0;
    QByteArray frames = builder.spliceModelFrame(3, 4, 12, 34) + builder.routeTableFrame(table);
    frames += builder.spliceAddressFrame(true, 2, 1, mask);
    frames += builder.spliceAddressFrame(true, 9, 1, mask); // the mask carries the first display
    QVERIFY(s.probe->send(frames));
    DeviceState device;
    QVERIFY(s.readDevice(device));
    QCOMPARE(device.routes, routes);
    QCOMPARE(device.turnMask, PresetTurnMask);

    QSettings user(s.dir.filePath("UserData.ini"), QSettings::IniFormat);
    user.setValue("Port", s.linkPath());
    user.setValue("Baud", "115200");
    user.sync();
    QVERIFY(writeCardFile(s.dir, {makeCard("127.0.0.1", s.simPort(), "Hall")}));
    s.openWindow();
}

void tst_e2e_serial::startsOnTheSavedLine()
{
    QCOMPARE(connection().portList()->currentText(), s.linkPath());
    QCOMPARE(connection().baudList()->currentText(), QString("115200"));
    QCOMPARE(connection().serialConnect()->text(), QString("Connect"));
    QVERIFY(!connection().get()->isEnabled());
    QCOMPARE(connection().shownRows(), (QList<QStringList>{{"127.0.0.1", s.simPort(), "Hall"}}));
}

void tst_e2e_serial::connectingReadsTheDevice()
{
    clickButton(connection().serialConnect());
    for (const char *query : {"81", "82", "83"})
        QVERIFY(s.expect(QStringLiteral("status query %1 answered").arg(query)));
    QCOMPARE(s.ui->textLog().mid(s.ui->textLog().size() - 3), StatusQueries);

    // The splice panel shows the wall the device reported.
    QCOMPARE(s.ui->spliceList("Row")->currentText(), QString("3"));
    QCOMPARE(s.ui->spliceList("Column")->currentText(), QString("4"));
    QCOMPARE(s.ui->spliceField("Row Gap")->text(), QString("12"));
    QCOMPARE(s.ui->spliceField("Column Gap")->text(), QString("34"));
    // And the switcher the routes another panel gave the device.
    s.routesShown(routes, true);

    QCOMPARE(connection().serialConnect()->text(), QString("Disconnect"));
    QVERIFY(!connection().portList()->isEnabled());
    QVERIFY(!connection().baudList()->isEnabled());
    QVERIFY(connection().get()->isEnabled());
    QVERIFY(connection().setting()->isEnabled());
}

// The route table read from the device goes back with every switch: outputs nobody touched here
// keep the inputs another panel gave them.
void tst_e2e_serial::switchKeepsTheOtherOutputsOfTheDevice()
{
    QVERIFY(WindowDriver::clickAll(s.ui->switcher(), {"Input 2", "Output 1", "Output 5", "Switch"}));
    QVERIFY(s.expect("matrix group selected"));
    routes[0] = routes[4] = 1;
    QVERIFY(s.expect("route table: outputs 1, 5 now show input 2"));
    DeviceState device;
    QVERIFY(s.readDevice(device));
    QCOMPARE(device.routes, routes);
}

void tst_e2e_serial::switchAllRoutesEveryOutput()
{
    routes = E2eSession::allOn(2);
    s.route({"Input 3", "Switch All"}, routes);
}

void tst_e2e_serial::oneByOneRoutesTheFirstFour()
{
    for (int k = 0; k < 4; ++k)
        routes[k] = k;
    s.route({"One By One"}, routes);
}

void tst_e2e_serial::matrixIdZeroDropsEveryD()
{
    const auto opened = answerNextNameDialog("0");
    s.ui->titleBar().matrixIdAction()->trigger();
    QVERIFY(*opened);
    QCOMPARE(settingsSnapshot().id, 0);
    QCOMPARE(s.iniValue("UserData.ini", "id").toInt(), 0);

    QVERIFY(s.ui->sendFromConsole("5D3V4.", false));
    QVERIFY(s.expect(QRegularExpression::escape("rejected: not understood: \"53V4.\"")));
}

void tst_e2e_serial::get()
{
    clickButton(connection().get());
    QVERIFY(s.expect("network card query answered"));
}

// "Get" over the serial line: the card that has the reported address takes the device's fields
// (its name stays), and the address editors show the reported address and port.
void tst_e2e_serial::getReadsTheCardIntoTheEditors()
{
    get();
    QCOMPARE(connection().ipEdit()->text(), QString("127.0.0.1"));
    QCOMPARE(connection().netPortEdit()->text(), s.simPort());
    QCOMPARE(connection().shownRows(), (QList<QStringList>{{"127.0.0.1", s.simPort(), "Hall"}}));
}

void tst_e2e_serial::settingMovesTheListener()
{
    connection().makeCurrent(0);
    const auto seen = acceptNextSetting("127.0.0.7", "255.0.0.0", "127.0.0.1");
    clickButton(connection().setting());
    QVERIFY(seen.first->opened);
    QVERIFY(seen.second->opened);
    QCOMPARE(seen.first->card.mac, E2eSession::SimMac);
    QVERIFY(s.expect("network card set: address 127\\.0\\.0\\.7, mask 255\\.0\\.0\\.0, gateway 127\\.0\\.0\\.1"));
    QVERIFY(s.expectSimulator("network card moved: listening on TCP 127\\.0\\.0\\.7:" + s.simPort()));
    QCOMPARE(rowIp(0), QString("127.0.0.7"));
    QCOMPARE(connection().serialConnect()->text(), QString("Disconnect")); // the serial line stays

    QTcpSocket old;
    old.connectToHost("127.0.0.1", s.sim->port());
    QVERIFY(!old.waitForConnected(3000));
    QVERIFY2(s.openProbe("127.0.0.7"), qPrintable(s.probe->error()));
    DeviceState device;
    QVERIFY(s.readDevice(device));

    get();
    QCOMPARE(connection().ipEdit()->text(), QString("127.0.0.7"));
    const IpCardInfo shown = connection().cardShown(0);
    QCOMPARE(shown.subnet, QString("255.0.0.0"));
    QCOMPARE(shown.gateway, QString("127.0.0.1"));
}

// The card forgets its address; the simulator keeps listening where it was, as it only ever
// listens on loopback addresses.
void tst_e2e_serial::resetLeavesTheListenerAlone()
{
    connection().makeCurrent(0);
    const auto asked = answerNextConfirmation(true);
    connection().menuAction("Reset")->trigger();
    QVERIFY(asked->opened);
    QVERIFY(s.expect("network card reset to its defaults"));
    QVERIFY(s.expectSimulator("192\\.168\\.1\\.168 is not a loopback address: stored only, still listening on "
                              "127\\.0\\.0\\.7:"
                              + s.simPort()));
    QCOMPARE(connection().shownRows(), (QList<QStringList>{{"192.168.1.168", "6800", ""}}));
    DeviceState device;
    QVERIFY(s.readDevice(device));
}

void tst_e2e_serial::settingBringsTheCardBack()
{
    connection().makeCurrent(0);
    const auto seen = acceptNextSetting("127.0.0.1", "255.255.255.0", "127.0.0.1");
    clickButton(connection().setting());
    QVERIFY(seen.first->opened);
    QVERIFY(seen.second->opened);
    QVERIFY(s.expectSimulator("network card moved: listening on TCP 127\\.0\\.0\\.1:" + s.simPort()));
    QVERIFY2(s.openProbe("127.0.0.1"), qPrintable(s.probe->error()));
    DeviceState device;
    QVERIFY(s.readDevice(device));

    // The reset card reports its factory port, while the simulator listens on where it was.
    get();
    QCOMPARE(connection().ipEdit()->text(), QString("127.0.0.1"));
    QCOMPARE(connection().netPortEdit()->text(), QString("6800"));
    QCOMPARE(connection().shownRows(), (QList<QStringList>{{"127.0.0.1", "6800", ""}}));
    QCOMPARE(connection().cardShown(0).mac, E2eSession::SimMac);
}

void tst_e2e_serial::cardAlias()
{
    connection().makeCurrent(0);
    const auto opened = answerNextNameDialog("Wall 1");
    connection().menuAction("Set Alias")->trigger();
    QVERIFY(*opened);
    QCOMPARE(connection().row(0).at(2), QString("Wall 1"));
}

void tst_e2e_serial::renameAnOutput()
{
    // Since the language switch the unnamed boxes read the English defaults.
    auto *box = buttonWithText<CheckBoxWithMenu>(s.ui->switcher(), "Output 3");
    QVERIFY(box);
    const auto opened = answerNextNameDialog("投影 3");
    box->menuAction()->trigger();
    QVERIFY(*opened);
    QCOMPARE(box->text(), QString("投影 3"));
}

void tst_e2e_serial::closingAndReopeningTheLink()
{
    clickButton(connection().serialConnect());
    QCOMPARE(connection().serialConnect()->text(), QString("Connect"));
    QVERIFY(connection().portList()->isEnabled());
    QVERIFY(!connection().get()->isEnabled());
    const int logged = s.ui->textLog().size();
    QVERIFY(WindowDriver::click(s.ui->splice(), "UA2"));
    QCOMPARE(s.ui->textLog().size(), logged); // nothing goes out on a closed link

    // Meanwhile the splice panel is changed here; the device's wall comes back when the link opens.
    WindowDriver::choose(s.ui->spliceList("Row"), "9");
    clickButton(connection().serialConnect());
    for (const char *query : {"81", "82", "83"})
        QVERIFY(s.expect(QStringLiteral("status query %1 answered").arg(query)));
    QCOMPARE(s.ui->spliceList("Row")->currentText(), QString("2"));
    QCOMPARE(s.ui->spliceList("Column")->currentText(), QString("5"));
    QCOMPARE(s.ui->spliceField("Row Gap")->text(), QString("7"));
    QCOMPARE(s.ui->spliceField("Column Gap")->text(), QString("200"));
    QCOMPARE(protocoladapter::getInstance().currentTurnMask(), (PresetTurnMask | 1 << 4 | 1 << 15) & ~(1 << 8));
}

void tst_e2e_serial::filesAfterTheWindowIsGone()
{
    s.closeWindow();
    QCOMPARE(s.iniValue("UserData.ini", "Port").toString(), s.linkPath());
    QCOMPARE(s.iniValue("UserData.ini", "Baud").toString(), QString("115200"));
    QCOMPARE(s.iniValue("UserData.ini", "id").toInt(), 0);
    QCOMPARE(s.iniValue("UserData.ini", "audio").toString(), QString("0"));
    QCOMPARE(s.iniValue("AppConfig.ini", "langType").toInt(), 2);
    QCOMPARE(s.iniValue("AliasConfig.ini", "OutputAlias/3").toString(), QString("投影 3"));
    QCOMPARE(s.iniValue("AliasConfig.ini", "OutputAlias/16"), QVariant(QString())); // unnamed: the key is there, empty
    QCOMPARE(s.iniValue("AliasConfig.ini", "InputAlias/1"), QVariant(QString())); // unnamed: the key is there, empty
    QCOMPARE(s.cardFile(), (QVariantList{E2eSession::card("127.0.0.1", "6800", "255.255.255.0", "127.0.0.1",
                                                           E2eSession::SimMac, "Wall 1")}));
}

void tst_e2e_serial::cleanupTestCase()
{
    s.closeWindow();
    QVERIFY(s.stopSimulator());
}

QTEST_MAIN(tst_e2e_serial)
#include "tst_e2e_serial.moc"
