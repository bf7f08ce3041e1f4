/*
 * Runs one end-to-end session against the simulated switcher: it prepares a scratch working
 * directory, starts the simulator, opens a probe on the link the panel does not use, and builds
 * the real main window, which it drives through a WindowDriver. The test steps act through the
 * window, wait for the simulator's matching report line, then read the device back through the
 * probe and compare. Several steps are QtTest data-driven pairs: a static *Rows function declares
 * columns and rows, and the step fetches them. The window and driver must exist before any step
 * runs, and the simulator before openProbe.
 */
#include "E2eSession.h"

#include "Translations.h"
#include "WidgetFinder.h"
#include "app/ApplicationLook.h"
#include "app/MainWindow.h"
#include "panels/RouteSourceLabel.h"
#include "protocol/CommandBuilder.h"
#include "widgets/CheckBoxWithMenu.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QtTest>

namespace {

// The position in this list is the index the resolution step selects and expects the device to
// hold, so the order must match the window's resolution list.
const QStringList ResolutionNames = {"1024*768@60HZ", "1280*800@60HZ", "1280*720@60HZ", "1920*1080@60HZ",
                                     "1920*1200@60HZ"};

} // namespace

// The tag is the name the simulator puts in brackets before each report about the panel's link.
E2eSession::E2eSession(Link panelLink)
    : link(panelLink)
    , tag(panelLink == Link::Serial ? QStringLiteral("serial") : QStringLiteral("tcp"))
{
}

E2eSession::~E2eSession()
{
    // The window is deleted in the destructor body, so it goes before the members, while the
    // simulator, probe and scratch directory still exist.
    closeWindow();
}

bool E2eSession::prepare()
{
    // An invalid scratch directory or any file that fails to copy fails the whole preparation.
    for (const char *name : {"Lang/zh_cn.qm", "Lang/zh_tw.qm", "resource.dll", "logo.png"}) {
        if (!dir.isValid() || !dir.copyRunFile(name))
            return false;
    }
    // langType 2 is the English row of languageRows, so the window starts in English.
    QSettings(dir.filePath("AppConfig.ini"), QSettings::IniFormat).setValue("langType", 2);
    return true;
}

bool E2eSession::startSimulator(const QStringList &extra, quint16 port)
{
    sim.reset(); // the previous one goes first: it holds the port and the line's path
    // The serial line is created at linkPath() inside the scratch directory, and any extra
    // arguments follow the fixed ones.
    sim.reset(new SimProcess(QStringList{"--listen", "127.0.0.1", "--port", QString::number(port), "--pty",
                                         linkPath()}
                             + extra));
    // The simulator must be listening and must also report its serial line before the session
    // counts it as started.
    return sim->waitForListening() && expectSimulator("serial line at");
}

bool E2eSession::stopSimulator()
{
    // Having no simulator counts as a normal end.
    return !sim || sim->stop();
}

bool E2eSession::openProbe(const QString &ip)
{
    probe.reset(); // the previous one goes first: a serial line is locked while it is open
    // A panel on the serial line gets a probe over TCP on the simulator's port, and a panel on TCP
    // gets a probe on the serial line. A simulator must already be running here.
    probe = link == Link::Serial ? SimProbe::overTcp(ip, sim->port()) : SimProbe::overSerial(linkPath());
    return probe->isOpen();
}

void E2eSession::openWindow()
{
    // The program's own look: the panels' sizes depend on it (the card table shows several rows
    // only with the sheet's button sizes).
    ApplicationLook::install(*qApp);
    // The sheet is installed before the window is built, and the application font is applied after
    // construction and before showing.
    window = new MainWindow;
    ApplicationLook::applyFont(*qApp);
    window->show();
    // If exposure times out, QVERIFY returns from this function early and ui stays null.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    ui = std::make_unique<WindowDriver>(window);
}

void E2eSession::closeWindow()
{
    // The driver holds the window pointer, so it is released before the window is deleted.
    ui.reset();
    delete window;
    window = nullptr;
}

bool E2eSession::expectLine(const QString &pattern, int timeoutMs)
{
    // An empty match means the wait timed out. The unread simulator output is then printed to show
    // what came instead.
    if (!sim->expectNext(QRegularExpression(pattern), timeoutMs).isEmpty())
        return true;
    qWarning().noquote() << "the simulator did not report" << pattern << "; it went on with:\n" << sim->unread();
    return false;
}

bool E2eSession::expect(const QString &pattern, int timeoutMs)
{
    // With tag "serial" and pattern "route table", the full pattern is "\[serial\] route table".
    return expectLine(QStringLiteral("\\[%1\\] ").arg(tag) + pattern, timeoutMs);
}

bool E2eSession::expectOnProbeLink(const QString &pattern, int timeoutMs)
{
    // This uses the other link's tag, because the probe sits on the link the panel does not use.
    return expectLine(QStringLiteral("\\[%1\\] ").arg(link == Link::Serial ? "tcp" : "serial") + pattern, timeoutMs);
}

qint64 E2eSession::timed(const std::function<void()> &action)
{
    QElapsedTimer busy;
    busy.start();
    action();
    return busy.elapsed();
}

bool E2eSession::expectSimulator(const QString &pattern, int timeoutMs)
{
    return expectLine(QStringLiteral("matrix-sim: ") + pattern, timeoutMs);
}

bool E2eSession::readDevice(DeviceState &state)
{
    // A missing probe fails the read and is reported as "none".
    if (probe && probe->read(state))
        return true;
    qWarning().noquote() << "the probe could not read the device:" << (probe ? probe->error() : QString("none"));
    return false;
}

QList<int> E2eSession::allOn(int input)
{
    QList<int> routes;
    for (int k = 0; k < CommandBuilder::OutputCount; ++k)
        routes << input;
    return routes;
}

void E2eSession::route(const QStringList &clicks, const QList<int> &expectedRoutes)
{
    // Every listed button must be found, enabled and visible. Each click goes to the switcher in
    // list order before the simulator's route report is awaited.
    QVERIFY2(WindowDriver::clickAll(ui->switcher(), clicks), qPrintable(clicks.join(", ")));
    QVERIFY(expect("route table"));
    DeviceState device;
    QVERIFY(readDevice(device));
    QCOMPARE(device.routes, expectedRoutes);
    // Passing false accepts any known route state, not only one the device reported.
    routesShown(device.routes, false);
}

void E2eSession::routesShown(const QList<int> &deviceRoutes, bool reported) const
{
    // Label k is compared with the route of output k, so the labels must be found in output order.
    const QList<RouteSourceLabel *> labels = ui->switcher()->findChildren<RouteSourceLabel *>();
    QCOMPARE(labels.size(), deviceRoutes.size());
    const QRect inWindow = window->rect();
    for (int k = 0; k < labels.size(); ++k) {
        RouteSourceLabel *label = labels.at(k);
        QCOMPARE(label->input(), deviceRoutes.at(k));
        if (reported)
            QCOMPARE(label->knowledge(), RouteSourceLabel::Knowledge::Reported);
        else
            QVERIFY(label->knowledge() != RouteSourceLabel::Knowledge::Unknown);
        // The label's rectangle is mapped into window coordinates so that containment and overlap
        // are checked in one frame.
        const QRect at(label->mapTo(window, QPoint(0, 0)), label->size());
        QVERIFY2(label->isVisible() && inWindow.contains(at), qPrintable(label->text()));
        // The inputs have their default names here, and those fit whole in every language.
        QTRY_VERIFY2(!label->text().contains(QStringLiteral("…")), qPrintable(label->text()));
        // No check box in the switcher may overlap this label.
        for (QAbstractButton *box : ui->switcher()->findChildren<CheckBoxWithMenu *>()) {
            const QRect boxAt(box->mapTo(window, QPoint(0, 0)), box->size());
            QVERIFY2(!boxAt.intersects(at), qPrintable(box->text() + " / " + label->text()));
        }
    }
    // A visible horizontal scroll bar would mean the switcher does not fit its width.
    for (QScrollArea *area : ui->switcher()->findChildren<QScrollArea *>())
        QVERIFY(!area->horizontalScrollBar()->isVisible());
}

// The rows build on each other: the turn mask carries over from row to row.
void E2eSession::spliceControlRows(int startTurnMask)
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("physical");
    QTest::addColumn<int>("software");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QVariantMap>("expected"); // what the device's status then holds

    const QStringList hdmi = {"HDMI1", "HDMI2", "HDMI3", "HDMI4"};
    const int codes[] = {0x00, 0x03, 0x02, 0x01}; // the device numbers HDMI2 and HDMI4 out of order
    for (int i = 0; i < hdmi.size(); ++i)
        QTest::newRow(qPrintable(hdmi.at(i))) << hdmi.at(i) << 1 << 1 << "video wall input signal: " + hdmi.at(i)
                                              << QVariantMap{{"inputSignal", codes[i]}};
    QTest::newRow("DP") << "DP" << 1 << 1 << "video wall input signal: DP" << QVariantMap{{"inputSignal", 0x05}};
    QTest::newRow("Open") << "Open" << 1 << 1 << "display addresses shown" << QVariantMap();
    QTest::newRow("Close") << "Close" << 1 << 1 << "display addresses hidden" << QVariantMap();
    // Display n is bit n-1. From a start mask of 0, turning display 5 gives 0x10. Clearing bit 8
    // for display 9 leaves 0x10, and turning display 16 gives 0x8010, or 32784.
    int mask = startTurnMask | 1 << 4;
    QTest::newRow("Turn 5 as 2") << "Turn" << 5 << 2 << "display 5 takes address 2, turned; turn mask"
                                 << QVariantMap{{"turnMask", mask}};
    mask &= ~(1 << 8);
    QTest::newRow("No Turn 9 as 3") << "No Turn" << 9 << 3 << "display 9 takes address 3; turn mask"
                                    << QVariantMap{{"turnMask", mask}};
    mask |= 1 << 15;
    QTest::newRow("Turn 16 as 16") << "Turn" << 16 << 16 << "display 16 takes address 16, turned"
                                   << QVariantMap{{"turnMask", mask}};
    for (int n = 1; n <= 4; ++n)
        QTest::newRow(qPrintable(QStringLiteral("UA%1").arg(n)))
            << QStringLiteral("UA%1").arg(n) << 1 << 1 << QStringLiteral("audio: UA%1").arg(n)
            << QVariantMap{{"audio", n}};
    // This row presses OK, so the 2 x 5 layout and gaps that every row enters are finally checked
    // in the device's status.
    QTest::newRow("model 2 x 5, gaps 7 and 200")
        << "OK" << 1 << 1 << "video wall: 2 rows x 5 columns, row gap 7, column gap 200"
        << QVariantMap{{"rows", 2}, {"columns", 5}, {"rowGap", 7}, {"columnGap", 200}};
}

void E2eSession::spliceControl()
{
    QFETCH(QString, press);
    QFETCH(int, physical);
    QFETCH(int, software);
    QFETCH(QString, report);
    QFETCH(QVariantMap, expected);
    // Each row sets all six fields before pressing, so a row's press always goes out with the same
    // wall layout and gaps.
    WindowDriver::choose(ui->spliceList("physical address"), QString::number(physical));
    WindowDriver::choose(ui->spliceList("Software address"), QString::number(software));
    WindowDriver::choose(ui->spliceList("Row"), "2");
    WindowDriver::choose(ui->spliceList("Column"), "5");
    WindowDriver::retype(ui->spliceField("Row Gap"), "7");
    WindowDriver::retype(ui->spliceField("Column Gap"), "200");

    QVERIFY2(WindowDriver::click(ui->splice(), press), qPrintable(press));
    // The report is matched literally, because texts like "2 rows x 5 columns" are escaped.
    QVERIFY(expect(QRegularExpression::escape(report)));
    DeviceState device;
    QVERIFY(readDevice(device));
    const QVariantMap held = device.fields();
    // Only the keys a row expects are compared. The Open and Close rows expect none, so for them
    // only the report is checked.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(held.value(it.key()), it.value());
}

void E2eSession::resolutionRows()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < ResolutionNames.size(); ++i)
        QTest::newRow(qPrintable(ResolutionNames.at(i))) << i;
}

void E2eSession::resolution()
{
    QFETCH(int, index);
    const ConnectFrameDriver connection = ui->connection();
    // The text check confirms the window's list order matches ResolutionNames at this index.
    connection.resolutionList()->setCurrentIndex(index);
    QCOMPARE(connection.resolutionList()->currentText(), ResolutionNames.at(index));
    clickButton(connection.resolutionOk());
    // For index 3, the pattern becomes "output resolution: 1920\*1080@60HZ \(3\)".
    QVERIFY(expect(QStringLiteral("output resolution: %1 \\(%2\\)")
                       .arg(QRegularExpression::escape(ResolutionNames.at(index)))
                       .arg(index)));
    DeviceState device;
    QVERIFY(readDevice(device));
    QCOMPARE(device.resolution, index);
}

void E2eSession::languageRows()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("switchAll");
    QTest::addColumn<QString>("disconnect");
    QTest::addColumn<QString>("inputWord"); // an unnamed input box reads the word, a blank, the number
    QTest::addColumn<int>("input"); // ticked, then routed to every output

    QTest::newRow("simplified chinese") << 0 << "全部切换" << "断开" << "输入" << 3;
    QTest::newRow("traditional chinese") << 1 << "全部切換" << "中斷連線" << "輸入" << 0;
    QTest::newRow("english") << 2 << "Switch All" << "Disconnect" << "Input" << 1;
}

void E2eSession::languageSwitch(QList<int> &expectedRoutes)
{
    QFETCH(int, language);
    QFETCH(QString, switchAll);
    QFETCH(QString, disconnect);
    QFETCH(QString, inputWord);
    QFETCH(int, input);
    ui->chooseLanguage(language);
    // The saved langType is the menu position that was just chosen.
    QCOMPARE(iniValue("AppConfig.ini", "langType").toInt(), language);
    QCOMPARE(ui->titleBar().menuTexts(), languageTexts(language).menu);
    const ConnectFrameDriver connection = ui->connection();
    // The button of the open link keeps offering to close it, in the new language.
    QCOMPARE((link == Link::Serial ? connection.serialConnect() : connection.netConnect())->text(), disconnect);

    // For the English row, input 1 gives the box text "Input 2".
    const QString box = inputWord + QLatin1Char(' ') + QString::number(input + 1);
    QAbstractButton *inputBox = buttonWithText(ui->switcher(), box);
    QVERIFY2(inputBox, qPrintable(box));
    // Clicking toggles the box, so it is only clicked when unchecked.
    if (!inputBox->isChecked())
        clickButton(inputBox);
    QVERIFY(inputBox->isChecked());
    // expectedRoutes is updated before routing, so the caller holds the new routes even if the
    // route check then fails.
    expectedRoutes = allOn(input);
    route({switchAll}, expectedRoutes);
}

void E2eSession::consoleTextAndHex()
{
    // Text: a leading "0" goes; the device gets the rest as typed and rejects it.
    QVERIFY(ui->sendFromConsole("0D1V2.", false));
    QVERIFY(expect(QRegularExpression::escape("rejected: not understood: \"D1V2.\"")));
    // Both logs' last sent lines show what went out after the leading "0" was dropped.
    QCOMPARE(ui->textLog().constLast(), QString("D1V2."));
    QCOMPARE(ui->hexLog().constLast(), QString("44 31 56 32 2E"));

    // Hex: a whole frame typed byte by byte is a command like any other.
    const QString audio3 = "C5 3A 03 12 80 03 97";
    QVERIFY(ui->sendFromConsole(audio3, true));
    QVERIFY(expect("audio: UA3"));
    DeviceState device;
    QVERIFY(readDevice(device));
    QCOMPARE(device.audio, 3);
    // The hex log shows the frame exactly as it was typed.
    QCOMPARE(ui->hexLog().constLast(), audio3);
}

QVariant E2eSession::iniValue(const QString &file, const QString &key) const
{
    QSettings settings(dir.filePath(file), QSettings::IniFormat);
    // The file is read as UTF-8, so translated values saved by the window read back whole.
    settings.setIniCodec("UTF-8");
    return settings.value(key);
}

QVariantList E2eSession::cardFile() const
{
    const QByteArray content = dir.read("ipmanager");
    // A file with any line break yields an empty list, so a check on its items then fails.
    if (content.contains('\n')) // written compact
        return {};
    return QJsonDocument::fromJson(content).object().value("items").toArray().toVariantList();
}

QVariantMap E2eSession::card(const QString &ip, const QString &port, const QString &subnet, const QString &gateway,
                             const QString &mac, const QString &alias)
{
    // The map uses the same keys as the items in the window's card file, so it can be compared
    // with entries from cardFile().
    return {{"ip", ip},           {"port", port}, {"subnet", subnet},
            {"gateway", gateway}, {"mac", mac},   {"alias", alias}};
}
