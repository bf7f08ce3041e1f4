// The panel hosting the service: with "Remote control" ticked, a client of the control port or a
// Videohub controller routes through the panel's own link, and the panel's route labels, names and
// console follow.
#include "DeviceAnswers.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "TitleBarProbe.h"
#include "VideohubClient.h"
#include "app/CTitleFrame.h"
#include "WidgetFinder.h"
#include "app/MainWindow.h"
#include "panels/OperatorNotice.h"
#include "panels/RouteSourceLabel.h"
#include "protocol/CommandBuilder.h"
#include "protocol/protocoladapter.h"
#include "service/MatrixService.h"
#include "widgets/CheckBoxWithMenu.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// A client of the control port: sends one request and waits for its answer.
class ControlClient
{
public:
    // Blocks for up to 3 s. A false result means nothing accepted on the port, which
    // untickingStopsListeningAndIsKept relies on.
    bool connectTo(quint16 port)
    {
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return socket.waitForConnected(3000);
    }
    QJsonObject ask(const QByteArray &request)
    {
        // Requests are newline-terminated, one JSON object per line.
        socket.write(request + '\n');
        const QJsonObject sent = QJsonDocument::fromJson(request).object();
        // Each line is parsed as JSON. Only an object with class "answer" and the request's id is
        // returned, and any other line is read and dropped. After 10 s an empty object comes back,
        // so a check of value("ok") fails instead of hanging.
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            while (socket.canReadLine()) {
                const QJsonObject m = QJsonDocument::fromJson(socket.readLine()).object();
                if (m.value("class").toString() == "answer" && m.value("id") == sent.value("id"))
                    return m;
            }
            // Waiting runs the event loop, which is what lets more lines reach the socket between
            // polls.
            QTest::qWait(10);
        }
        return {};
    }

private:
    // The one socket lives as long as the test object, so the connection made in initTestCase
    // serves every case's ask.
    QTcpSocket socket;
};

} // namespace

// Cases run in the order declared and share the window, the peer, the panel's service and the
// client. Later cases read state left by earlier ones: output 7 routed to input 3, and output 3
// named "Stage left".
class tst_MainWindow_remote : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theIndicatorNamesEachPort();
    void aRemoteRouteShowsInTheLabelsAndTheConsole();
    void aRemoteRenameShowsOnTheBox();
    void aVideohubRenameShowsOnTheBoxAndAClearedNameGoesBackToTheDefault();
    void aVideohubRouteShowsInTheLabelsAndTheConsole();
    void theWebRemoteShowsTheRouteMadeRemotely();
    void aLockHeldByAVideohubClientBindsThePanel();
    void untickingStopsListeningAndIsKept();
    void aPortInUseReadsAsAFailure();
    void remoteAllowDecidesWhichVideohubClientsChangeTheMatrix_data();
    void remoteAllowDecidesWhichVideohubClientsChangeTheMatrix();
    void aRemoteListenThatIsNoAddressIsSaid();
    void aDamagedTokenFileKeepsTheListenersOnThisComputer();

private:
    QTextEdit *consoleText() const;
    TitleBarProbe titleBar() const { return TitleBarProbe(window->findChild<CTitleFrame *>()); }

    ScratchDir dir;
    TcpPeer peer;
    std::unique_ptr<MainWindow> window;
    ControlClient client;
};

void tst_MainWindow_remote::initTestCase()
{
    QVERIFY(dir.isValid());
    // Set before the window is built, so anything the program finds through XDG_RUNTIME_DIR lies
    // inside the scratch directory.
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    // Port 0 lets the system pick free ports for all three listeners, and the real ones are read
    // back from the service. remoteControl=true starts the service together with the window.
    QVERIFY(dir.write("AppConfig.ini", "[General]\nlangType=2\nremoteControl=true\nremoteVideohubPort=0\n"
                                       "remoteControlPort=0\nremoteHttpPort=0\n"));
    window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // A device that answers its status: the service sends no route over outputs it never read.
    answerStatusQueries(peer);
    QVERIFY(protocoladapter::getInstance().connectNet("127.0.0.1", QString::number(peer.port())));
    QTRY_VERIFY(peer.hasClient());
    QVERIFY(titleBar().remoteAction()->isChecked());
    // The control port is read only after the window started the service, and it must be a real
    // port rather than the 0 written in the config.
    const quint16 port = MatrixService::panelService().controlPort();
    QVERIFY(port != 0);
    QVERIFY(window->findChild<QLabel *>("remoteLabel")->text().contains(QString::number(port)));
    QVERIFY(client.connectTo(port));
}

// Each port says what it serves, and the indicator keeps clear of the title bar's buttons.
void tst_MainWindow_remote::theIndicatorNamesEachPort()
{
    const MatrixService &service = MatrixService::panelService();
    auto *label = window->findChild<QLabel *>("remoteLabel");
    // Videohub, API and Web ports in that order, separated by middle dots.
    QCOMPARE(label->text(), QStringLiteral("Videohub %1 \u00b7 API %2 \u00b7 Web %3")
                                .arg(service.videohubPort())
                                .arg(service.controlPort())
                                .arg(service.webPort()));
    // The tooltip gives the full loopback address of the control port.
    QVERIFY(label->toolTip().contains(QStringLiteral("127.0.0.1:%1").arg(service.controlPort())));
    auto *menuButton = window->findChild<QWidget *>("aboutButton");
    QVERIFY(menuButton);
    // The label must end left of the about button. The message prints both edges when they meet.
    QVERIFY2(label->geometry().right() < menuButton->geometry().left(),
             qPrintable(QStringLiteral("%1 reaches %2").arg(label->geometry().right()).arg(menuButton->geometry().left())));
    // The whole text must fit in the label without being cut.
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
}

QTextEdit *tst_MainWindow_remote::consoleText() const
{
    // The first text edit inside the debug widget. value(0) gives nullptr when there is none.
    return window->findChild<QWidget *>("debugWidget")->findChildren<QTextEdit *>().value(0);
}

void tst_MainWindow_remote::aRemoteRouteShowsInTheLabelsAndTheConsole()
{
    // Cleared, so the checks below see only what this route sends.
    peer.clear();
    // The control protocol counts inputs and outputs from 1 and the route table from 0, so input 3
    // to output 7 appears as key 6 holding 2.
    const QJsonObject answer = client.ask(R"({"id":1,"cmd":"route","input":3,"outputs":[7]})");
    QCOMPARE(answer.value("ok").toBool(), true);
    // The frame went out on the panel's link, carrying output 7 on input 3.
    QMap<int, int> expected = protocoladapter::getInstance().currentRouteTable();
    QCOMPARE(expected.value(6), 2);
    // The frame carries the whole route table rather than only the changed output. Checking the
    // tail allows earlier bytes ahead of it.
    QVERIFY(peer.received().endsWith(CommandBuilder().routeTableFrame(expected)));

    const QList<RouteSourceLabel *> sources = window->findChildren<RouteSourceLabel *>();
    // One label per output, in output order, so index 6 is output 7.
    QCOMPARE(sources.size(), CommandBuilder::OutputCount);
    QTRY_COMPARE(sources.at(6)->input(), 2);
    QCOMPARE(sources.at(6)->knowledge(), RouteSourceLabel::Knowledge::Assumed);
    // QTRY waits for the console to catch up. The line names the source as control with its
    // address, and gives the route in numbers counted from 1.
    QTRY_VERIFY(consoleText()->toPlainText().contains("control 127.0.0.1:"));
    QVERIFY(consoleText()->toPlainText().contains("route input 3 to output 7"));
}

void tst_MainWindow_remote::aRemoteRenameShowsOnTheBox()
{
    // Port 3 of kind output, counted from 1, names the box at index 7.
    const QJsonObject answer = client.ask(R"({"id":2,"cmd":"label.set","kind":"output","port":3,"name":"Stage left"})");
    QCOMPARE(answer.value("ok").toBool(), true);
    const QList<CheckBoxWithMenu *> boxes = window->findChildren<CheckBoxWithMenu *>();
    QTRY_COMPARE(boxes.at(5 + 2)->text(), QString("Stage left")); // five inputs come first
    // The new name is written to AliasConfig.ini in the scratch directory.
    QVERIFY(dir.read("AliasConfig.ini").contains("Stage left"));
}

// A controller names input 2; the panel's box shows it. Cleared, the box, the controller and the
// JSON state all go back to the default, and the file keeps no name.
void tst_MainWindow_remote::aVideohubRenameShowsOnTheBoxAndAClearedNameGoesBackToTheDefault()
{
    VideohubClient controller;
    // Each case opens its own controller. A non-empty prelude means the server sent its opening
    // blocks before any command.
    QVERIFY(controller.connectTo(MatrixService::panelService().videohubPort()));
    QVERIFY(!controller.prelude().isEmpty());
    // Index 1 among the boxes is input 2, which starts with its default name.
    CheckBoxWithMenu *input2 = window->findChildren<CheckBoxWithMenu *>().at(1);
    QCOMPARE(input2->text(), QStringLiteral("Input 2"));

    // Videohub counts from 0, so "1 Podium" names input 2. The server answers ACK and then sends
    // the changed block, which nextWith waits for.
    controller.sendBlock(QStringLiteral("INPUT LABELS:"), {QStringLiteral("1 Podium")});
    QCOMPARE(controller.next().header, QStringLiteral("ACK"));
    QCOMPARE(controller.nextWith(QStringLiteral("INPUT LABELS:")).items, QStringList{"1 Podium"});
    QTRY_COMPARE(input2->text(), QStringLiteral("Podium"));

    // An empty name clears the label. The block comes back with the default name, not an empty
    // one.
    controller.sendBlock(QStringLiteral("INPUT LABELS:"), {QStringLiteral("1 ")});
    QCOMPARE(controller.next().header, QStringLiteral("ACK"));
    QCOMPARE(controller.nextWith(QStringLiteral("INPUT LABELS:")).items, QStringList{"1 Input 2"});
    QTRY_COMPARE(input2->text(), QStringLiteral("Input 2"));
    // inputNamed false tells the default apart from a name that merely equals it.
    const QJsonObject answer = client.ask(R"({"id":3,"cmd":"state"})");
    const QJsonObject state = answer.value("state").toObject();
    QCOMPARE(state.value("inputs").toArray().at(1).toString(), QStringLiteral("Input 2"));
    QCOMPARE(state.value("inputNamed").toArray().at(1), QJsonValue(false));
    // Clearing the name removes it from the alias file too.
    QVERIFY(!dir.read("AliasConfig.ini").contains("Podium"));
}

void tst_MainWindow_remote::aVideohubRouteShowsInTheLabelsAndTheConsole()
{
    const quint16 port = MatrixService::panelService().videohubPort();
    QVERIFY(port != 0);
    QVERIFY(window->findChild<QLabel *>("remoteLabel")->text().contains(QString::number(port)));
    VideohubClient controller;
    QVERIFY(controller.connectTo(port));
    QVERIFY(!controller.prelude().isEmpty());
    peer.clear();
    // Output 5 to input 2, counted from 0 on this protocol.
    controller.sendBlock(QStringLiteral("VIDEO OUTPUT ROUTING:"), {QStringLiteral("4 1")});
    QCOMPARE(controller.next().header, QStringLiteral("ACK"));
    QCOMPARE(controller.nextWith(QStringLiteral("VIDEO OUTPUT ROUTING:")).items, QStringList{"4 1"});
    QCOMPARE(protocoladapter::getInstance().currentRouteTable().value(4), 1);
    // As with the control port, the panel's link ends with a full route table frame.
    QVERIFY(peer.received().endsWith(CommandBuilder().routeTableFrame(protocoladapter::getInstance().currentRouteTable())));
    QTRY_COMPARE(window->findChildren<RouteSourceLabel *>().at(4)->input(), 1);
    // Videohub routes are credited to "videohub" and the client's address in the console.
    QTRY_VERIFY(consoleText()->toPlainText().contains("videohub 127.0.0.1:"));
    QVERIFY(consoleText()->toPlainText().contains("route input 2 to output 5"));
}

void tst_MainWindow_remote::theWebRemoteShowsTheRouteMadeRemotely()
{
    const quint16 port = MatrixService::panelService().webPort();
    QVERIFY(port != 0);
    QVERIFY(window->findChild<QLabel *>("remoteLabel")->text().contains(QString::number(port)));
    QNetworkAccessManager manager;
    // The reply is declared after the manager, so it is destroyed first.
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/api/state").arg(port)))));
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const QJsonObject state = QJsonDocument::fromJson(reply->readAll()).object();
    // The web state counts array positions from 0 but inputs from 1. Output 7 still holds input 3
    // from aRemoteRouteShowsInTheLabelsAndTheConsole, because the Videohub case changed only
    // output 5.
    QCOMPARE(state.value("routes").toArray().at(6).toObject().value("input").toInt(), 3); // the route of the case before
}

// A Videohub controller locks output 3: the panel's box shows who holds it, and the panel's own
// take to it is refused, naming the holder, with nothing sent.
void tst_MainWindow_remote::aLockHeldByAVideohubClientBindsThePanel()
{
    VideohubClient controller;
    QVERIFY(controller.connectTo(MatrixService::panelService().videohubPort()));
    QVERIFY(!controller.prelude().isEmpty());
    // "2 O" is output 3 counted from 0, and "2 U" at the end of the case releases it.
    controller.sendBlock(QStringLiteral("VIDEO OUTPUT LOCKS:"), {QStringLiteral("2 O")});
    QCOMPARE(controller.next().header, QStringLiteral("ACK"));
    const QList<CheckBoxWithMenu *> boxes = window->findChildren<CheckBoxWithMenu *>();
    // Output 3 is the box after the five inputs and two outputs. The check on output 4 shows the
    // lock covers only the one output.
    CheckBoxWithMenu *output3 = boxes.at(5 + 2); // five inputs come first
    QTRY_VERIFY(output3->property("locked").toBool());
    QVERIFY2(output3->toolTip().contains("Locked by videohub 127.0.0.1:"), qPrintable(output3->toolTip()));
    QVERIFY(!boxes.at(5 + 3)->property("locked").toBool());

    peer.clear();
    // Input 1 and output 3 are selected and Switch is pressed, which must raise exactly one
    // refusal naming the holder.
    QSignalSpy refusals(&OperatorNotice::instance(), &OperatorNotice::refused);
    clickButton(boxes.at(0));
    clickButton(output3);
    clickButton(buttonWithText(window.get(), "Switch"));
    QCOMPARE(refusals.size(), 1);
    const QString said = refusals.at(0).at(0).toString();
    QVERIFY2(said.contains("output 3 (held by videohub 127.0.0.1:"), qPrintable(said));
    // One frame pause gives anything sent time to reach the peer before the check that nothing
    // came.
    QTest::qWait(protocoladapter::FramePauseMs);
    QCOMPARE(peer.received(), QByteArray());

    controller.sendBlock(QStringLiteral("VIDEO OUTPUT LOCKS:"), {QStringLiteral("2 U")});
    QTRY_VERIFY(!output3->property("locked").toBool());
    // Once the lock is released, the tooltip is back to the name set in
    // aRemoteRenameShowsOnTheBox.
    QCOMPARE(output3->toolTip(), QString("Stage left")); // named by an earlier case; the lock line is gone
}

void tst_MainWindow_remote::untickingStopsListeningAndIsKept()
{
    const quint16 port = MatrixService::panelService().controlPort();
    // Unticking stops the service at once and stores remoteControl=false in the config file.
    titleBar().remoteAction()->setChecked(false);
    QVERIFY(!MatrixService::panelService().isListening());
    QVERIFY(window->findChild<QLabel *>("remoteLabel")->text().isEmpty());
    QVERIFY(dir.read("AppConfig.ini").contains("remoteControl=false"));
    ControlClient late;
    // A new client can no longer connect on the control port used before.
    QVERIFY(!late.connectTo(port));
}

// A port another program holds reads as a failure, naming the port, not as a list of the others.
void tst_MainWindow_remote::aPortInUseReadsAsAFailure()
{
    // The holder takes a free loopback port that the Videohub listener is then told to use.
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::LocalHost));
    // The file is written while remote control is off. Ticking then starts the service with these
    // values, which the held port in the message shows.
    QVERIFY(dir.write("AppConfig.ini", QStringLiteral("[General]\nlangType=2\nremoteControl=false\nremoteVideohubPort=%1\n"
                                                      "remoteControlPort=0\nremoteHttpPort=0\n")
                                           .arg(holder.serverPort())
                                           .toUtf8()));
    titleBar().remoteAction()->setChecked(true);
    auto *label = window->findChild<QLabel *>("remoteLabel");
    // The label names only the port that failed.
    QCOMPARE(label->text(), QStringLiteral("Remote control: port %1 in use").arg(holder.serverPort()));
    QVERIFY2(label->toolTip().contains(QString::number(holder.serverPort())), qPrintable(label->toolTip()));
    titleBar().remoteAction()->setChecked(false);
    QVERIFY(label->text().isEmpty());
}

// 127.0.0.2 stands in for a controller on another machine. A remoteAllow that does not read is
// said, and leaves the list at this computer's own addresses.
void tst_MainWindow_remote::remoteAllowDecidesWhichVideohubClientsChangeTheMatrix_data()
{
    QTest::addColumn<QString>("allow");
    QTest::addColumn<QString>("lockSeen");
    QTest::addColumn<bool>("refused");
    QTest::newRow("127.0.0.1 alone") << "127.0.0.1/32" << "L" << false;
    QTest::newRow("all of loopback") << "127.0.0.0/8" << "U" << false;
    QTest::newRow("not a network") << "127.0.0.1/33" << "U" << true;
}

void tst_MainWindow_remote::remoteAllowDecidesWhichVideohubClientsChangeTheMatrix()
{
    QFETCH(QString, allow);
    QFETCH(QString, lockSeen);
    QFETCH(bool, refused);
    QVERIFY(dir.write("AppConfig.ini", QStringLiteral("[General]\nlangType=2\nremoteControl=false\nremoteVideohubPort=0\n"
                                                      "remoteControlPort=0\nremoteHttpPort=0\nremoteAllow=%1\n")
                                           .arg(allow)
                                           .toUtf8()));
    QSignalSpy refusals(&OperatorNotice::instance(), &OperatorNotice::refused);
    titleBar().remoteAction()->setChecked(true);
    // The notice comes synchronously while ticking: exactly one for the bad row, none for the
    // others.
    QCOMPARE(refusals.size(), refused ? 1 : 0);
    if (refused)
        QVERIFY2(refusals.at(0).at(0).toString().contains(QStringLiteral("remoteAllow in AppConfig.ini: \"127.0.0.1/33\"")),
                 qPrintable(refusals.at(0).at(0).toString()));
    VideohubClient controller;
    QVERIFY(controller.connectTo(MatrixService::panelService().videohubPort(), QHostAddress(QHostAddress::LocalHost),
                                 QHostAddress(QStringLiteral("127.0.0.2"))));
    const QList<VideohubClient::Block> prelude = controller.prelude();
    // The prelude has seven blocks. The sixth holds the per-output lock letters, and key 0 is
    // output 1.
    QCOMPARE(prelude.size(), 7);
    QCOMPARE(prelude.at(5).byPort().value(0), lockSeen);
    // Unticked after each row, so the next row's tick starts the service from its own config.
    titleBar().remoteAction()->setChecked(false);
}

// Not an address: said, and the listeners stay on this computer rather than silently elsewhere.
void tst_MainWindow_remote::aRemoteListenThatIsNoAddressIsSaid()
{
    QVERIFY(dir.write("AppConfig.ini", "[General]\nlangType=2\nremoteControl=false\nremoteVideohubPort=0\n"
                                       "remoteControlPort=0\nremoteHttpPort=0\nremoteListen=stage-pc.local\n"));
    QSignalSpy refusals(&OperatorNotice::instance(), &OperatorNotice::refused);
    titleBar().remoteAction()->setChecked(true);
    QCOMPARE(refusals.size(), 1);
    // The notice quotes the setting and its value.
    QVERIFY2(refusals.at(0).at(0).toString().contains(QStringLiteral("remoteListen in AppConfig.ini, \"stage-pc.local\", is not an IP address")),
             qPrintable(refusals.at(0).at(0).toString()));
    // Even after the refusal, the listeners are still on 127.0.0.1.
    QVERIFY2(MatrixService::panelService().listeningSummary().contains(QStringLiteral("127.0.0.1:")),
             qPrintable(MatrixService::panelService().listeningSummary()));
    titleBar().remoteAction()->setChecked(false);
}

// The token file holds no token: it is kept as it is, said, and nothing listens off 127.0.0.1.
void tst_MainWindow_remote::aDamagedTokenFileKeepsTheListenersOnThisComputer()
{
    // A token file holding only a newline, next to a remoteListen address other than 127.0.0.1.
    QVERIFY(dir.write("web-token", "\n"));
    QVERIFY(dir.write("AppConfig.ini", "[General]\nlangType=2\nremoteControl=false\nremoteVideohubPort=0\n"
                                       "remoteControlPort=0\nremoteHttpPort=0\nremoteListen=127.0.0.2\n"));
    QSignalSpy refusals(&OperatorNotice::instance(), &OperatorNotice::refused);
    titleBar().remoteAction()->setChecked(true);
    // Other notices may follow, but the first one must be about the token.
    QVERIFY(refusals.size() >= 1);
    QVERIFY2(refusals.at(0).at(0).toString().contains(QStringLiteral("token")), qPrintable(refusals.at(0).at(0).toString()));
    const QString summary = MatrixService::panelService().listeningSummary();
    QVERIFY2(!summary.contains(QStringLiteral("127.0.0.2")) && summary.contains(QStringLiteral("127.0.0.1:")), qPrintable(summary));
    // The file is left exactly as written.
    QCOMPARE(dir.read("web-token"), QByteArray("\n"));
    titleBar().remoteAction()->setChecked(false);
    // Removed so no token file stays behind in the scratch directory.
    QVERIFY(QFile::remove(dir.filePath("web-token")));
}

QTEST_MAIN(tst_MainWindow_remote)
#include "tst_MainWindow_remote.moc"
