// The whole panel over the serial line against a simulated switcher that misbehaves: replies late
// (within and beyond the read wait), never, one byte short or as garbage, and a simulator killed
// in mid-session. The window never crashes and never blocks longer than the fixed waits allow;
// every case ends by closing the link in the window, starting a sound simulator and showing that
// the next actions work again; and the files hold what was set once the window is gone.
// The protocol adapter and the settings snapshot are one per process: the cases run in the order
// declared on one window, while the simulator behind the line is replaced from case to case.
#include "DebugLines.h"
#include "E2eSession.h"
#include "MessageLog.h"
#include "WidgetFinder.h"
#include "protocol/CommandBuilder.h"
#include "protocol/protocoladapter.h"
#include "widgets/CheckBoxWithMenu.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

namespace {

using Adapter = protocoladapter;

// Bounds from the waits the adapter fixes.
constexpr int SlackMs = E2eSession::SlackMs;
constexpr int StatusExchangeMs = 3 * (Adapter::WriteWaitMs + Adapter::SerialReadWaitMs);
constexpr int SerialQueryMs = Adapter::WriteWaitMs + Adapter::SerialReadWaitMs;
// A switch after a splice setting: the matrix select with its pause, then the route table.
constexpr int SwitchMs = 2 * Adapter::WriteWaitMs + Adapter::FramePauseMs;

// What the splice panel shows: rows, columns, row gap, column gap.
struct Wall
{
    QString rows, columns, rowGap, columnGap;
    bool operator==(const Wall &o) const
    {
        return rows == o.rows && columns == o.columns && rowGap == o.rowGap && columnGap == o.columnGap;
    }
};

} // namespace

namespace QTest {
template <>
char *toString(const Wall &w)
{
    return toString(QStringLiteral("%1 x %2, gaps %3 and %4").arg(w.rows, w.columns, w.rowGap, w.columnGap));
}
} // namespace QTest

class tst_e2e_faults_serial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lateRepliesWithinTheWait();
    void lateRepliesBeyondTheWait();
    void silentDevice();
    void shortReplies();
    void garbageReplies();
    void killedInMidSession();
    void filesAfterTheWindowIsGone();
    void cleanupTestCase();

private:
    ConnectFrameDriver connection() const { return s.ui->connection(); }
    Wall wallShown() const;
    // Starts a simulator with the faults behind the line (the window's link closed first) and
    // gives its device a wall of its own through the probe.
    void replaceSimulator(const QStringList &faults, int rows, int columns, int rowGap, int columnGap);
    // Clicks the serial connect button and returns how long the window was busy.
    qint64 connectSerial();
    qint64 get();
    // Ticks output 1 (a take that went out unticked it) and presses "Switch".
    bool switchOutput1() const;
    void closeLink();
    // Closes the link, starts a sound simulator and shows that connecting, the status and a
    // switch work again.
    void recoversOnASoundSimulator();

    E2eSession s{E2eSession::Link::Serial};
};

void tst_e2e_faults_serial::initTestCase()
{
    showDebugLines(); // the suite checks the program's debug lines
    QVERIFY(s.prepare());
    QVERIFY(s.startSimulator());
    QSettings user(s.dir.filePath("UserData.ini"), QSettings::IniFormat);
    user.setValue("Port", s.linkPath());
    user.sync();
    QVERIFY(writeCardFile(s.dir, {makeCard("127.0.0.1", s.simPort(), "Hall")}));
    s.openWindow();
    QCOMPARE(connection().portList()->currentText(), s.linkPath());
    // Input 2 stays ticked: every "Switch" below routes it to output 1.
    QVERIFY(WindowDriver::clickAll(s.ui->switcher(), {"Input 2"}));
}

Wall tst_e2e_faults_serial::wallShown() const
{
    return {s.ui->spliceList("Row")->currentText(), s.ui->spliceList("Column")->currentText(),
            s.ui->spliceField("Row Gap")->text(), s.ui->spliceField("Column Gap")->text()};
}

void tst_e2e_faults_serial::replaceSimulator(const QStringList &faults, int rows, int columns, int rowGap,
                                             int columnGap)
{
    if (protocoladapter::getInstance().isSerialConnected())
        closeLink();
    QVERIFY(s.startSimulator(faults));
    QVERIFY2(s.openProbe(), qPrintable(s.probe->error()));
    QVERIFY(s.probe->send(CommandBuilder().spliceModelFrame(rows, columns, rowGap, columnGap)));
    QVERIFY(s.expectOnProbeLink("video wall"));
}

qint64 tst_e2e_faults_serial::connectSerial()
{
    const qint64 ms = E2eSession::timed([this] { clickButton(connection().serialConnect()); });
    qInfo("the status exchange took %lld ms", ms);
    return ms;
}

qint64 tst_e2e_faults_serial::get()
{
    return E2eSession::timed([this] { clickButton(connection().get()); });
}

bool tst_e2e_faults_serial::switchOutput1() const
{
    return WindowDriver::tick(s.ui->switcher(), "Output 1") && WindowDriver::clickRoute(s.ui->switcher(), "Switch");
}

void tst_e2e_faults_serial::closeLink()
{
    clickButton(connection().serialConnect());
    QCOMPARE(connection().serialConnect()->text(), QString("Connect"));
    QVERIFY(connection().portList()->isEnabled());
}

void tst_e2e_faults_serial::recoversOnASoundSimulator()
{
    replaceSimulator({}, 6, 7, 8, 9);
    const qint64 ms = connectSerial();
    QVERIFY(ms < StatusExchangeMs + SlackMs);
    QCOMPARE(wallShown(), (Wall{"6", "7", "8", "9"}));
    QVERIFY(s.expect("status query 83 answered"));
    QVERIFY(switchOutput1());
    QVERIFY(s.expect("route table: output 1 now shows input 2"));
    DeviceState device;
    QVERIFY(s.readDevice(device));
    QCOMPARE(device.routes.value(0), 1);
}

void tst_e2e_faults_serial::lateRepliesWithinTheWait()
{
    const int delayMs = 50;
    replaceSimulator({"--delay", QString::number(delayMs)}, 2, 3, 10, 20);
    const qint64 ms = connectSerial();
    QVERIFY(ms >= 3 * delayMs); // each reply was awaited
    QVERIFY(ms < StatusExchangeMs + SlackMs);
    QCOMPARE(wallShown(), (Wall{"2", "3", "10", "20"}));

    QVERIFY(switchOutput1());
    QVERIFY(s.expect("route table: output 1 now shows input 2"));
    QVERIFY(get() >= delayMs);
    QCOMPARE(connection().netPortEdit()->text(), s.simPort());

    // A name given meanwhile reaches the file at the end.
    auto *box = buttonWithText<CheckBoxWithMenu>(s.ui->switcher(), "Input 3");
    QVERIFY(box);
    const auto renamed = answerNextNameDialog("Kamera 3");
    box->menuAction()->trigger();
    QVERIFY(*renamed);
    closeLink();
}

// Each reply comes after the read that waited for it gave up, so it is read as the answer to the
// next query, of the wrong length, and nothing of the device's status is taken.
void tst_e2e_faults_serial::lateRepliesBeyondTheWait()
{
    replaceSimulator({"--delay", "400"}, 4, 4, 1, 2);
    const Wall before = wallShown();
    const qint64 ms = connectSerial();
    QVERIFY(ms >= Adapter::SerialReadWaitMs); // the first query waited in vain
    QVERIFY(ms < StatusExchangeMs + SlackMs);
    QCOMPARE(wallShown(), before);

    QVERIFY(s.expect("status query 83 answered"));
    const qint64 switchMs = E2eSession::timed([this] { QVERIFY(switchOutput1()); });
    QVERIFY(switchMs < SwitchMs + SlackMs);
    QVERIFY(s.expect("route table"));
    const QString editorPort = connection().netPortEdit()->text();
    QVERIFY(get() < SerialQueryMs + SlackMs);
    QCOMPARE(connection().netPortEdit()->text(), editorPort); // a late "HNW" arrives after the wait
    recoversOnASoundSimulator();
}

void tst_e2e_faults_serial::silentDevice()
{
    replaceSimulator({"--silent"}, 5, 5, 5, 5);
    const Wall before = wallShown();
    const qint64 ms = connectSerial();
    QVERIFY(ms >= 3 * Adapter::SerialReadWaitMs); // every query waits its full time
    QVERIFY(ms < StatusExchangeMs + SlackMs);
    QCOMPARE(wallShown(), before);

    // A mute device still obeys.
    QVERIFY(switchOutput1());
    QVERIFY(s.expect("route table"));
    const QString editorPort = connection().netPortEdit()->text();
    const qint64 getMs = get();
    QVERIFY(getMs >= Adapter::SerialReadWaitMs);
    QVERIFY(getMs < SerialQueryMs + SlackMs);
    QVERIFY(s.expect("network card query answered"));
    QCOMPARE(connection().netPortEdit()->text(), editorPort);
    recoversOnASoundSimulator();
}

// Replies one byte short fail the length checks: the status is not taken, so the next switch
// sends the adapter's own table (every other output on the first input) over the device's routes.
void tst_e2e_faults_serial::shortReplies()
{
    replaceSimulator({"--short"}, 3, 3, 3, 3);
    QMap<int, int> allOnThird;
    for (int k = 0; k < CommandBuilder::OutputCount; ++k)
        allOnThird.insert(k, 2);
    QVERIFY(s.probe->send(CommandBuilder().routeTableFrame(allOnThird)));
    QVERIFY(s.expectOnProbeLink("route table"));

    const Wall before = wallShown();
    const qint64 ms = connectSerial();
    QVERIFY(ms < StatusExchangeMs + SlackMs);
    QCOMPARE(wallShown(), before);
    QVERIFY(s.expect("status query 83 answered"));

    QVERIFY(switchOutput1());
    QVERIFY(s.expect("route table: outputs 2-16 now show input 1; output 1 now shows input 2"));
    // The card reply is padded with zero bytes: one byte less still carries the whole text.
    QVERIFY(get() < SerialQueryMs + SlackMs);
    QCOMPARE(connection().netPortEdit()->text(), s.simPort());
    recoversOnASoundSimulator();
}

// Garbage of the right lengths passes the length checks: the panel shows what it decodes, within
// the ranges a status can carry, and the next switch sends the decoded routes back. A card
// reply that is garbage changes nothing.
void tst_e2e_faults_serial::garbageReplies()
{
    replaceSimulator({"--garbage"}, 3, 3, 3, 3);
    const qint64 ms = connectSerial();
    QVERIFY(ms < StatusExchangeMs + SlackMs);
    QVERIFY(s.expect("status query 83 answered"));
    const Wall shown = wallShown();
    for (const QString &number : {shown.rows, shown.columns})
        QVERIFY2(number.toInt() >= 1 && number.toInt() <= 16, qPrintable(number));
    for (const QString &gap : {shown.rowGap, shown.columnGap})
        QVERIFY2(gap.toInt() >= 0 && gap.toInt() <= 255 && gap == QString::number(gap.toInt()), qPrintable(gap));
    for (int input : protocoladapter::getInstance().currentRouteTable())
        QVERIFY(input >= 0 && input <= 15);

    QVERIFY(switchOutput1());
    QVERIFY(s.expect("route table"));
    const QList<QStringList> cards = connection().shownRows();
    const QString editorPort = connection().netPortEdit()->text();
    QVERIFY(get() < SerialQueryMs + SlackMs);
    QCOMPARE(connection().shownRows(), cards);
    QCOMPARE(connection().netPortEdit()->text(), editorPort);
    recoversOnASoundSimulator();
}

// The device goes away with the line open: the window keeps sending into a hung-up line without
// blocking beyond its waits, a reopen fails while nothing is there, and a new simulator on the
// same path is reached again.
void tst_e2e_faults_serial::killedInMidSession()
{
    replaceSimulator({}, 2, 2, 2, 2);
    connectSerial();
    QCOMPARE(wallShown(), (Wall{"2", "2", "2", "2"}));
    s.sim->kill();

    const qint64 audioMs = E2eSession::timed([this] { QVERIFY(WindowDriver::click(s.ui->splice(), "UA2")); });
    const qint64 switchMs = E2eSession::timed([this] { QVERIFY(switchOutput1()); });
    const QList<QStringList> cards = connection().shownRows();
    const qint64 getMs = get();
    qInfo("into a hung-up line: audio %lld ms, switch %lld ms, get %lld ms", audioMs, switchMs, getMs);
    QVERIFY(audioMs < Adapter::WriteWaitMs + Adapter::FramePauseMs + SlackMs);
    QVERIFY(switchMs < SwitchMs + SlackMs);
    QVERIFY(getMs < SerialQueryMs + SlackMs);
    QCOMPARE(connection().shownRows(), cards);

    closeLink();
    {
        MessageLog log;
        clickButton(connection().serialConnect()); // the path leads nowhere now
        QVERIFY(log.messages().contains("can't open port"));
    }
    QCOMPARE(connection().serialConnect()->text(), QString("Connect"));
    QVERIFY(connection().portList()->isEnabled());
    recoversOnASoundSimulator();

    // The card keeps a name given after all this.
    connection().makeCurrent(0);
    const auto named = answerNextNameDialog("Hall 2");
    connection().menuAction("Set Alias")->trigger();
    QVERIFY(*named);
}

void tst_e2e_faults_serial::filesAfterTheWindowIsGone()
{
    closeLink();
    s.closeWindow();
    QCOMPARE(s.iniValue("UserData.ini", "Port").toString(), s.linkPath());
    QCOMPARE(s.iniValue("UserData.ini", "Baud").toString(), QString("9600"));
    QCOMPARE(s.iniValue("AliasConfig.ini", "InputAlias/3").toString(), QString("Kamera 3"));
    QCOMPARE(s.iniValue("AliasConfig.ini", "OutputAlias/16"), QVariant(QString())); // unnamed: the key is there, empty
    const QVariantList cards = s.cardFile();
    QCOMPARE(cards.size(), 1);
    QCOMPARE(cards.at(0).toMap().value("ip").toString(), QString("127.0.0.1"));
    QCOMPARE(cards.at(0).toMap().value("alias").toString(), QString("Hall 2"));
}

void tst_e2e_faults_serial::cleanupTestCase()
{
    s.closeWindow();
    QVERIFY(s.stopSimulator());
}

QTEST_MAIN(tst_e2e_faults_serial)
#include "tst_e2e_faults_serial.moc"
