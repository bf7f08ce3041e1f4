// The connection panel over a serial link to a pseudo-terminal. The pty's name is offered
// because it is the saved port (UserData.ini), as a stable device name would be. The adapter
// and the settings snapshot are one per process: the cases share one panel and run in the order
// declared (open, traffic, close, save), and the failed open comes last.
#include "ConnectFrameDriver.h"
#include "DeviceAnswers.h"
#include "DebugLines.h"
#include "PtyPair.h"
#include "ScratchDir.h"
#include "protocol/CommandBuilder.h"
#include "protocol/protocoladapter.h"
#include "settings/SettingsSnapshot.h"

#include <QGroupBox>
#include <QSettings>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// Lets QVariant::value<matrixStatus> read the onreceive arguments the spy stores; initTestCase
// also registers the type at run time.
Q_DECLARE_METATYPE(matrixStatus)

namespace {

// Two cards: row 0 is the one Setting moves, and row 1 is the one Get and Reset change.
const QList<IpCardInfo> Cards = {makeCard("192.168.1.168", "6800", "Hall"), makeCard("192.168.1.169", "6801", "Stage")};

// Collects the first argument of each sendData emission as text, in order, such as the hex line of
// each status query.
QStringList sent(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &args : spy)
        texts << args.at(0).toString();
    return texts;
}

} // namespace

// One panel serves the run and is rebuilt only for the failed open; each case depends on what
// earlier ones left: the open link, the pty's answers and the card rows.
class tst_CConnectFrame_serial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startsWithTheSavedPortAndBaud();
    void resolutionWithoutALinkSendsNothing();
    void openingQueriesTheStatusAtOnce();
    void languageChangeKeepsTheLinkState();
    void resolutionGoesOverTheLink_data();
    void resolutionGoesOverTheLink();
    void getReadsTheCardIntoTheEditors_data();
    void getReadsTheCardIntoTheEditors();
    void settingWritesTheCard();
    void resetResetsTheCard();
    void closingRestoresTheControls();
    void destructionSavesPortBaudAndCards();
    void failedOpenKeepsTheControls();

private:
    void makePanel();
    void answerDevice(const QByteArray &cardAnswer);
    ScratchDir dir;
    PtyPair pty;
    QWidget *host = nullptr;
    CConnectFrame *panel = nullptr;
    std::unique_ptr<ConnectFrameDriver> ui;
};

void tst_CConnectFrame_serial::initTestCase()
{
    showDebugLines(); // the suite checks the program's debug lines
    qRegisterMetaType<matrixStatus>();
    QVERIFY(dir.isValid());
    QVERIFY(pty.isValid());
    {
        // The settings object lives in its own block, so it is destroyed and its values are
        // written before the panel reads them.
        QSettings user(dir.filePath("UserData.ini"), QSettings::IniFormat);
        user.setValue("Port", pty.slaveName());
        user.setValue("Baud", "115200");
    }
    QVERIFY(writeCardFile(dir, Cards));
    makePanel();
}

void tst_CConnectFrame_serial::cleanupTestCase()
{
    delete host;
}

void tst_CConnectFrame_serial::makePanel()
{
    // The old host is deleted first, so only one panel exists at any time.
    delete host;
    host = new QWidget;
    panel = showConnectFrame(host);
    ui = std::make_unique<ConnectFrameDriver>(panel);
    QVERIFY(QTest::qWaitForWindowExposed(host));
}

// The device answers the three status queries and "HWC".
void tst_CConnectFrame_serial::answerDevice(const QByteArray &cardAnswer)
{
    answerStatusQueries(pty, cardAnswer);
}

void tst_CConnectFrame_serial::startsWithTheSavedPortAndBaud()
{
    QCOMPARE(ui->portList()->currentText(), pty.slaveName());
    QCOMPARE(ui->baudList()->currentText(), QString("115200"));
    // Only two rates are offered, with 9600 first; 115200 is selected because it is the saved
    // rate.
    QCOMPARE(ui->baudList()->count(), 2);
    QCOMPARE(ui->baudList()->itemText(0), QString("9600"));
    QStringList resolutions;
    for (int i = 0; i < ui->resolutionList()->count(); ++i)
        resolutions << ui->resolutionList()->itemText(i);
    QCOMPARE(resolutions, (QStringList{"1024*768@60HZ", "1280*800@60HZ", "1280*720@60HZ", "1920*1080@60HZ",
                                       "1920*1200@60HZ"}));
    QCOMPARE(ui->serialConnect()->text(), QString("Connect"));
    QCOMPARE(ui->resolutionOk()->text(), QString("OK"));
    QVERIFY(ui->portList()->isEnabled());
    QVERIFY(ui->baudList()->isEnabled());
    QVERIFY(!ui->setting()->isEnabled());
    QVERIFY(!ui->get()->isEnabled());
}

void tst_CConnectFrame_serial::resolutionWithoutALinkSendsNothing()
{
    // With no link open, the OK button must not emit sendData at all.
    QSignalSpy echo(&protocoladapter::getInstance(), &protocoladapter::sendData);
    QTest::mouseClick(ui->resolutionOk(), Qt::LeftButton);
    QCOMPARE(echo.size(), 0);
}

void tst_CConnectFrame_serial::openingQueriesTheStatusAtOnce()
{
    // The pty is given its answers before the link opens, so each status query sent on opening
    // gets its answer at once.
    answerDevice(QByteArray());
    pty.clear();
    protocoladapter &adapter = protocoladapter::getInstance();
    QSignalSpy status(&adapter, &protocoladapter::onreceive);
    QSignalSpy echo(&adapter, &protocoladapter::sendData);
    // The debug line may quote the name, so the quote is optional and the path is escaped.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^open port \"?" + QRegularExpression::escape(pty.slaveName())));

    QTest::mouseClick(ui->serialConnect(), Qt::LeftButton);

    QVERIFY(adapter.isSerialConnected());
    // The three queries, each answered before the next went out, and the model published.
    const CommandBuilder builder;
    const QByteArray queries = builder.statusQueryFrame(CommandBuilder::ModelQuery)
        + builder.statusQueryFrame(CommandBuilder::RouteQuery) + builder.statusQueryFrame(CommandBuilder::ExtraQuery);
    // The bytes are compared as hex so a mismatch prints readably; the expected frames come from
    // the same builder.
    QCOMPARE(pty.received().toHex(' '), queries.toHex(' '));
    QCOMPARE(sent(echo), (QStringList{"C5 3A 03 10 81 00 93", "C5 3A 03 10 82 00 94", "C5 3A 03 10 83 00 95"}));
    // The three answers give one onreceive, and the values checked are those the device answers
    // carry.
    QCOMPARE(status.size(), 1);
    const matrixStatus s = status.first().first().value<matrixStatus>();
    QCOMPARE((QList<int>{s.row, s.column, s.rowGap, s.columnGap}), (QList<int>{2, 3, 20, 10}));
    QCOMPARE(adapter.currentRouteTable().value(3), 3);

    QCOMPARE(ui->serialConnect()->text(), QString("Disconnect"));
    QVERIFY(!ui->portList()->isEnabled());
    QVERIFY(!ui->baudList()->isEnabled());
    QVERIFY(ui->setting()->isEnabled());
    QVERIFY(ui->get()->isEnabled());
    // The network link's controls are not touched.
    QCOMPARE(ui->netConnect()->text(), QString("Connect"));
    QVERIFY(ui->ipEdit()->isEnabled());
    QVERIFY(ui->netPortEdit()->isEnabled());
}

// Texts are applied again, but a button whose link is open keeps offering to close it.
void tst_CConnectFrame_serial::languageChangeKeepsTheLinkState()
{
    // sendEvent delivers the event at once, so the texts can be checked on the next line.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(panel, &change);
    QCOMPARE(ui->serialConnect()->text(), QString("Disconnect"));
    QCOMPARE(ui->netConnect()->text(), QString("Connect"));
    QStringList titles;
    for (QGroupBox *group : panel->findChildren<QGroupBox *>())
        titles << group->title();
    QCOMPARE(titles, (QStringList{"Com Setting", "Net Setting", "Resolution"}));
}

void tst_CConnectFrame_serial::resolutionGoesOverTheLink_data()
{
    QTest::addColumn<int>("index");
    // One row per entry of the resolution list, indices 0 to 4.
    for (int i = 0; i < 5; ++i)
        QTest::newRow(qPrintable(QString::number(i))) << i;
}

void tst_CConnectFrame_serial::resolutionGoesOverTheLink()
{
    QFETCH(int, index);
    pty.clear();
    ui->resolutionList()->setCurrentIndex(index);
    QTest::mouseClick(ui->resolutionOk(), Qt::LeftButton);
    // The expected frame is built from the index, so the test checks what is sent for that index,
    // not the list text.
    const QByteArray frame = CommandBuilder().resolutionFrame(index);
    QVERIFY(pty.waitForBytes(frame.size()));
    QCOMPARE(pty.received().toHex(' '), frame.toHex(' '));
}

// Rows run in the order declared: the replies that change nothing come first.
void tst_CConnectFrame_serial::getReadsTheCardIntoTheEditors_data()
{
    // Each row's update stays in the card list, so rows that must leave row 1 unchanged run before
    // the rows that change it.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("diagnostic");
    QTest::addColumn<QStringList>("row1");
    QTest::addColumn<QString>("ipShown");
    QTest::addColumn<QString>("portShown");
    const QStringList unchanged = {"192.168.1.169", "6801", "Stage"};
    QTest::newRow("short reply") << cardReply("HNW192.168.1.169,7003,255.0.0.0") << "reply with 3 fields"
                                 << unchanged << "1.1.1.1" << "1";
    // A lowercase prefix is not accepted, and it gives no diagnostic.
    QTest::newRow("other prefix") << cardReply("hnw192.168.1.169,7004,255.0.0.0,10.0.0.1,MAC") << QString()
                                  << unchanged << "1.1.1.1" << "1";
    QTest::newRow("no reply") << QByteArray() << QString() << unchanged << "1.1.1.1" << "1";
    // No row has this address, so it is shown in the editors but no row is updated.
    QTest::newRow("unknown address") << cardReply("HNW192.168.1.99,7001,255.255.0.0,192.168.1.254,AA-BB")
                                     << QString() << unchanged << "192.168.1.99" << "7001";
    QTest::newRow("listed address") << cardReply("HNW192.168.1.169,7000,255.255.0.0,192.168.1.254,AA-BB-CC")
                                    << QString() << QStringList{"192.168.1.169", "7000", "Stage"} << "192.168.1.169"
                                    << "7000";
    // A sixth field is accepted; the card's shown fields end with an empty entry, not with "more".
    QTest::newRow("extra fields ignored") << cardReply("HNW192.168.1.169,7002,255.0.0.0,10.0.0.1,MAC,more")
                                          << QString() << QStringList{"192.168.1.169", "7002", "Stage"}
                                          << "192.168.1.169" << "7002";
}

void tst_CConnectFrame_serial::getReadsTheCardIntoTheEditors()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, diagnostic);
    answerDevice(reply);
    pty.clear();
    // Markers that a reply replaces when shown; unlike on the network link, a serial reply is
    // copied into the editors.
    ui->ipEdit()->setText("1.1.1.1");
    ui->netPortEdit()->setText("1");
    if (!diagnostic.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(diagnostic));

    QTest::mouseClick(ui->get(), Qt::LeftButton);

    QCOMPARE(pty.received(), QByteArray("HWC"));
    QTEST(ui->row(1), "row1");
    // Row 0 has a different address and never changes.
    QCOMPARE(ui->row(0), (QStringList{"192.168.1.168", "6800", "Hall"}));
    QTEST(ui->ipEdit()->text(), "ipShown");
    QTEST(ui->netPortEdit()->text(), "portShown");
    if (QTest::currentDataTag() == QByteArray("extra fields ignored"))
        QCOMPARE(cardFields(ui->cardShown(1)),
                 (QStringList{"192.168.1.169", "7002", "255.0.0.0", "10.0.0.1", "MAC", ""}));
}

void tst_CConnectFrame_serial::settingWritesTheCard()
{
    // The pty stops answering, because the setting command goes out without needing an answer.
    pty.setResponder(nullptr);
    pty.clear();
    ui->makeCurrent(0);
    const auto seen = acceptNextSetting("192.168.1.150", "255.255.0.0", "192.168.1.254");
    QTest::mouseClick(ui->setting(), Qt::LeftButton);
    QVERIFY(seen.first->opened);
    QVERIFY(seen.second->opened);
    // The dialog was given the current card, row 0, which still had its old address.
    QCOMPARE(seen.first->card.ip, QString("192.168.1.168"));
    const QByteArray command = "HWS192.168.1.150.255.255.0.0.192.168.1.254";
    QVERIFY(pty.waitForBytes(command.size()));
    QCOMPARE(pty.received(), command);
    // The card moved; it is still the operator's card and keeps its name.
    QCOMPARE(ui->row(0), (QStringList{"192.168.1.150", "6800", "Hall"}));
    // The serial link stays.
    QVERIFY(protocoladapter::getInstance().isSerialConnected());
    QCOMPARE(ui->serialConnect()->text(), QString("Disconnect"));

    // A cancelled dialog sends nothing.
    pty.clear();
    QSignalSpy echo(&protocoladapter::getInstance(), &protocoladapter::sendData);
    // The next dialog is cancelled, and the spy must show no send at all.
    const auto cancelled = cancelNextDialog();
    QTest::mouseClick(ui->setting(), Qt::LeftButton);
    QVERIFY(cancelled->opened);
    QCOMPARE(echo.size(), 0);
}

void tst_CConnectFrame_serial::resetResetsTheCard()
{
    pty.clear();
    ui->makeCurrent(1);
    const auto asked = answerNextConfirmation(true);
    ui->menuAction("Reset")->trigger();
    QVERIFY(asked->opened);
    QVERIFY(pty.waitForBytes(3));
    QCOMPARE(pty.received(), QByteArray("HWR"));
    QCOMPARE(ui->row(1), (QStringList{"192.168.1.168", "6800", ""}));
    QVERIFY(protocoladapter::getInstance().isSerialConnected());
}

void tst_CConnectFrame_serial::closingRestoresTheControls()
{
    QTest::mouseClick(ui->serialConnect(), Qt::LeftButton);
    // After the close the adapter reports no link.
    QVERIFY(!protocoladapter::getInstance().isConnected());
    QCOMPARE(ui->serialConnect()->text(), QString("Connect"));
    QVERIFY(ui->portList()->isEnabled());
    QVERIFY(ui->baudList()->isEnabled());
    QVERIFY(!ui->setting()->isEnabled());
    QVERIFY(!ui->get()->isEnabled());

    // With the link closed, OK sends nothing again.
    QSignalSpy echo(&protocoladapter::getInstance(), &protocoladapter::sendData);
    QTest::mouseClick(ui->resolutionOk(), Qt::LeftButton);
    QCOMPARE(echo.size(), 0);
}

void tst_CConnectFrame_serial::destructionSavesPortBaudAndCards()
{
    // The baud is changed just before destruction, so 9600 can only come from what the panel saves
    // when it is destroyed.
    ui->baudList()->setCurrentText("9600");
    delete host;
    host = nullptr;
    QSettings user(dir.filePath("UserData.ini"), QSettings::IniFormat);
    QCOMPARE(user.value("Port").toString(), pty.slaveName());
    QCOMPARE(user.value("Baud").toString(), QString("9600"));
    // The in-process snapshot carries the same value, and the next case seeds a new panel through
    // that snapshot.
    QCOMPARE(settingsSnapshot().baud, QString("9600"));
    const QJsonArray items = QJsonDocument::fromJson(dir.read("ipmanager")).object().value("items").toArray();
    QCOMPARE(items.size(), 2);
    // Row 0 keeps the address the setting case wrote, and row 1 is saved as a default IpCardInfo
    // after the reset.
    QCOMPARE(items.at(0).toObject().value("ip").toString(), QString("192.168.1.150"));
    QCOMPARE(items.at(1).toObject(), cardJson(IpCardInfo()));
}

// /dev/null is a device file, so it is offered, but it is no terminal and will not open.
void tst_CConnectFrame_serial::failedOpenKeepsTheControls()
{
    // The port is changed in the snapshot, not in the file, and the rebuilt panel offers it; this
    // case comes last because it replaces the panel.
    settingsSnapshot().port = "/dev/null";
    makePanel();
    QCOMPARE(ui->portList()->currentText(), QString("/dev/null"));
    // The panel logs this line when the port fails to open.
    QTest::ignoreMessage(QtDebugMsg, "can't open port");
    QTest::mouseClick(ui->serialConnect(), Qt::LeftButton);
    QVERIFY(!protocoladapter::getInstance().isSerialConnected());
    QCOMPARE(ui->serialConnect()->text(), QString("Connect"));
    QVERIFY(ui->portList()->isEnabled());
    QVERIFY(ui->baudList()->isEnabled());
    QVERIFY(!ui->setting()->isEnabled());
    QVERIFY(!ui->get()->isEnabled());
}

QTEST_MAIN(tst_CConnectFrame_serial)
#include "tst_CConnectFrame_serial.moc"
