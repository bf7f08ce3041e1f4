// The switcher panel driven by clicks, with the adapter linked to a loopback peer that answers the
// status queries as a device holding a route table does. The adapter is one per process and keeps
// its link, route table and splice state, so the cases run in the order declared: the first ones
// run before the link is up, and the routing cases work out the frame they expect from the route
// table they start from.
#include "FrameReader.h"
#include "ModalDialog.h"
#include "ModalQuestion.h"
#include "PeerTraffic.h"
#include "SimDevice.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "WidgetFinder.h"
#include "panels/CAliasSetting.h"
#include "panels/CSwitcherFrame.h"
#include "panels/OperatorNotice.h"
#include "panels/RouteSourceLabel.h"
#include "panels/spliceframe.h"
#include "protocol/CommandBuilder.h"
#include "protocol/protocoladapter.h"
#include "service/MatrixService.h"
#include "settings/DeviceFacts.h"
#include "settings/SettingsSnapshot.h"
#include "settings/SettingsStore.h"
#include "widgets/CheckBoxWithMenu.h"

#include <QAction>
#include <QJsonArray>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

const QByteArray MatrixSelect = QByteArray::fromHex("C5 3A 03 12 00 00 14");

// The route-table frame once the given outputs (counted from 1) show input.
QByteArray routeAfter(int input, const QList<int> &outputs)
{
    QMap<int, int> table = protocoladapter::getInstance().currentRouteTable();
    for (int output : outputs)
        table[output - 1] = input;
    return CommandBuilder().routeTableFrame(table);
}

QList<int> allOutputs()
{
    QList<int> outputs;
    for (int n = 1; n <= DeviceFacts::OutputCount; ++n)
        outputs << n;
    return outputs;
}

QAction *menuEntry(QWidget *box, const QString &text)
{
    for (QAction *action : box->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QVariant aliasInFile(const QString &key)
{
    QSettings file(QStringLiteral("AliasConfig.ini"), QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    return file.value(key);
}

constexpr int HostWidth = 1100;

using Routes = QMap<int, int>; // output -> input, both from 0

QList<int> toList(const QMap<int, int> &table)
{
    return table.values();
}

QMap<int, int> toTable(const QList<int> &routes)
{
    QMap<int, int> table;
    for (int k = 0; k < routes.size(); ++k)
        table.insert(k, routes.at(k));
    return table;
}

// A route table that tells every output apart from its neighbours: inputs 1 to 5 in turn.
QList<int> mixedRoutes()
{
    QList<int> routes;
    for (int k = 0; k < DeviceFacts::OutputCount; ++k)
        routes << (k * 3 + 1) % 5;
    return routes;
}

// Answers the three status queries as the simulated device answers them when it holds routes;
// with routesReadable false the route reply comes one byte short, so it cannot be taken.
StreamPeer::Responder statusAnswers(const QList<int> &routes, bool routesReadable)
{
    auto device = std::make_shared<SimDevice>();
    FrameReader reader;
    for (const FrameReader::Item &item : reader.feed(CommandBuilder().routeTableFrame(toTable(routes))))
        device->handle(item);
    return [device, routesReadable](const QByteArray &chunk) {
        const CommandBuilder builder;
        for (int query : {0x81, 0x82, 0x83}) {
            if (chunk != builder.statusQueryFrame(query))
                continue;
            QByteArray reply = device->statusReply(quint8(query));
            if (query == 0x82 && !routesReadable)
                reply.chop(1);
            return reply;
        }
        return QByteArray();
    };
}

// What the alias dialog showed when it opened.
struct DialogSeen
{
    QString title;
    QString defaultText;
    QString newText;
};

} // namespace

class tst_CSwitcherFrame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sendsNothingWithoutALink();
    void refusalsSayWhy_data();
    void refusalsSayWhy();
    void nothingShownBeforeAnyRoute();
    void routesOneInputToSeveralOutputs();
    void outputTicksClearAfterATake_data();
    void outputTicksClearAfterATake();
    void switchHasAShortcutShownInItsToolTip();
    void matrixSelectOnlyAfterASpliceSetting_data();
    void matrixSelectOnlyAfterASpliceSetting();
    void switchAllIgnoresTheOutputTicks_data();
    void switchAllIgnoresTheOutputTicks();
    void oneByOneIgnoresTheTicks();
    void fourChannelsPassesInputFour();
    void onlyOneInputIsSelected();
    void nothingIsSentWithoutAValidSelection_data();
    void nothingIsSentWithoutAValidSelection();
    void edidTypeAllowsOneOutput_data();
    void edidTypeAllowsOneOutput();

    void confirmationBeforeOverwritingUnreadRoutes_data();
    void confirmationBeforeOverwritingUnreadRoutes();
    void routesShownAfterEachKindOfRoute_data();
    void routesShownAfterEachKindOfRoute();
    void sourcesFollowNamesAndLanguage();
    void routesForgottenWhenNoLinkRemains();

    void renameThroughTheDialog_data();
    void renameThroughTheDialog();
    void aNameAgainstTheRuleIsRefusedInTheDialog_data();
    void aNameAgainstTheRuleIsRefusedInTheDialog();
    void renameReachesTheFileAtOnce();
    void renameSurvivesAKill();
    void nonAsciiAliasesSurviveASaveAndALoad();
    void languageChangeReTextsTheBoxesAndKeepsTheAliases();
    void namesAtStartAndAfterLanguageChanges_data();
    void namesAtStartAndAfterLanguageChanges();
    void switchTypeIsWrittenBackAtDestruction_data();
    void switchTypeIsWrittenBackAtDestruction();
    void theOperatorsChangesAreKeptAsThePanels();

private:
    CheckBoxWithMenu *box(const QString &text) const;
    void click(const QString &text) const;
    void clickAll(const QStringList &texts) const;
    bool linkUp();
    // Opens the link if needed and reads the status from a peer that holds routes.
    bool readRoutes(const QList<int> &routes, bool routesReadable = true);
    QList<RouteSourceLabel *> sources() const;
    DialogSeen rename(const QString &boxText, const QString &typed, const QString &press);

    ScratchDir processDir; // the settings snapshot is built here, without settings files
    TcpPeer peer;
    std::unique_ptr<ScratchDir> caseDir;
    std::unique_ptr<QWidget> host;
    CSwitcherFrame *panel = nullptr;
};

void tst_CSwitcherFrame::init()
{
    caseDir = std::make_unique<ScratchDir>();
    QVERIFY(caseDir->isValid());
    host = std::make_unique<QWidget>();
    panel = new CSwitcherFrame(host.get());
    panel->setObjectName(QStringLiteral("switchWidget"));
    (new QVBoxLayout(host.get()))->addWidget(panel);
    host->resize(HostWidth, host->sizeHint().height()); // room for every output's whole source text
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));
}

void tst_CSwitcherFrame::cleanup()
{
    host.reset();
    panel = nullptr;
    settingsSnapshot().audio = 0;
    caseDir.reset();
}

CheckBoxWithMenu *tst_CSwitcherFrame::box(const QString &text) const
{
    return buttonWithText<CheckBoxWithMenu>(panel, text);
}

void tst_CSwitcherFrame::click(const QString &text) const
{
    QAbstractButton *button = buttonWithText(panel, text);
    QVERIFY2(button, qPrintable(text));
    clickButton(button);
}

void tst_CSwitcherFrame::clickAll(const QStringList &texts) const
{
    for (const QString &text : texts)
        click(text);
}

// The link is opened once and its routes read, as the connection panel does; the routes are the
// adapter's own, so the frames the cases expect do not change.
bool tst_CSwitcherFrame::linkUp()
{
    protocoladapter &adapter = protocoladapter::getInstance();
    if (adapter.isNetConnected() && adapter.lastRouteReplyRead())
        return true;
    return readRoutes(toList(adapter.currentRouteTable()));
}

bool tst_CSwitcherFrame::readRoutes(const QList<int> &routes, bool routesReadable)
{
    protocoladapter &adapter = protocoladapter::getInstance();
    if (!adapter.isNetConnected() && !adapter.connectNet("127.0.0.1", QString::number(peer.port())))
        return false;
    peer.setResponder(statusAnswers(routes, routesReadable));
    adapter.readStatus();
    peer.setResponder(nullptr);
    return adapter.lastRouteReplyRead() == routesReadable;
}

QList<RouteSourceLabel *> tst_CSwitcherFrame::sources() const
{
    // The output boxes come after the five input boxes, in output order.
    const QList<CheckBoxWithMenu *> boxes = panel->findChildren<CheckBoxWithMenu *>();
    QList<RouteSourceLabel *> labels;
    for (CheckBoxWithMenu *output : boxes.mid(DeviceFacts::InputCount))
        labels << qobject_cast<RouteSourceLabel *>(nextInLayout(output->parentWidget()->layout(), output));
    return labels;
}

// Chooses the box's "Rename" entry and answers the alias dialog: types into "New" (after clearing
// it) and presses the given button.
DialogSeen tst_CSwitcherFrame::rename(const QString &boxText, const QString &typed, const QString &press)
{
    DialogSeen seen;
    CheckBoxWithMenu *target = box(boxText);
    QAction *entry = target ? menuEntry(target, QStringLiteral("Rename")) : nullptr;
    if (!entry)
        return seen;
    onNextModal([&](QWidget *dialog) {
        const QList<QLineEdit *> fields = dialog->findChildren<QLineEdit *>();
        seen.title = dialog->windowTitle();
        seen.defaultText = fields.at(0)->text();
        seen.newText = fields.at(1)->text();
        fields.at(1)->clear();
        typeText(fields.at(1), typed);
        if (QPushButton *button = buttonWithText<QPushButton>(dialog, press))
            clickButton(button);
        else
            dialog->close();
    });
    entry->trigger();
    return seen;
}

void tst_CSwitcherFrame::sendsNothingWithoutALink()
{
    protocoladapter &adapter = protocoladapter::getInstance();
    QVERIFY(!adapter.isConnected());
    const QMap<int, int> before = adapter.currentRouteTable();
    QSignalSpy echoes(&adapter, SIGNAL(sendData(QString)));

    clickAll({"Input 2", "Output 1", "Switch", "Switch All", "One By One"});
    QVERIFY(box("Input 2")->isChecked());
    QVERIFY(box("Output 1")->isChecked());
    QCOMPARE(echoes.count(), 0);
    QCOMPARE(adapter.currentRouteTable(), before);
    QVERIFY(adapter.isSpliceMode());
    QVERIFY(!peer.hasClient());
    QCOMPARE(peer.received(), QByteArray());
}

namespace {

const QString NoLink = QStringLiteral("No link is open: connect first. Nothing was sent.");
const QString NoInput = QStringLiteral("Tick one input first: nothing was sent.");
const QString NoOutput = QStringLiteral("Tick at least one output first: nothing was sent.");

// How the output labels name input i (from 0) while no input has a name of its own: short beside
// the output, whole in the tooltip.
QString defaultSource(int input)
{
    return input == 4 ? QStringLiteral("4 Ch") : QStringLiteral("In%1").arg(input + 1);
}

QString wholeSource(int input)
{
    return input == 4 ? QStringLiteral("4 Channels") : QStringLiteral("Input %1").arg(input + 1);
}

QMap<int, int> routedAs(QMap<int, int> table, const QMap<int, int> &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        table[it.key()] = it.value();
    return table;
}

// Outputs 1-8 on the first input, 9-16 on the third.
QList<int> twoBlocks()
{
    QList<int> routes;
    for (int k = 0; k < DeviceFacts::OutputCount; ++k)
        routes << (k < 8 ? 0 : 2);
    return routes;
}

} // namespace

void tst_CSwitcherFrame::refusalsSayWhy_data()
{
    QTest::addColumn<bool>("withLink");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("message");
    QTest::newRow("switch without a link") << false << QStringList{"Input 2", "Output 1", "Switch"} << NoLink;
    QTest::newRow("switch all without a link") << false << QStringList{"Input 2", "Switch All"} << NoLink;
    QTest::newRow("one by one without a link") << false << QStringList{"One By One"} << NoLink;
    QTest::newRow("switch without an input") << true << QStringList{"Output 4", "Switch"} << NoInput;
    QTest::newRow("input unticked again") << true << QStringList{"Input 3", "Input 3", "Output 2", "Switch"} << NoInput;
    QTest::newRow("switch without an output") << true << QStringList{"Input 1", "Switch"} << NoOutput;
    QTest::newRow("output unticked again") << true << QStringList{"Input 1", "Output 4", "Output 4", "Switch"}
                                           << NoOutput;
    QTest::newRow("switch all without an input") << true << QStringList{"Output 4", "Switch All"} << NoInput;
}

void tst_CSwitcherFrame::refusalsSayWhy()
{
    QFETCH(bool, withLink);
    QFETCH(QStringList, clicks);
    QFETCH(QString, message);
    protocoladapter &adapter = protocoladapter::getInstance();
    if (withLink)
        QVERIFY(linkUp());
    else if (adapter.isNetConnected())
        adapter.disconnectNet();
    clickAll(clicks.mid(0, clicks.size() - 1));

    QSignalSpy refused(&OperatorNotice::instance(), SIGNAL(refused(QString)));
    QSignalSpy echoes(&adapter, SIGNAL(sendData(QString)));
    const QMap<int, int> before = adapter.currentRouteTable();
    if (withLink)
        QCOMPARE(trafficOf(peer, [&] { click(clicks.last()); }), QByteArray());
    else
        click(clicks.last());
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.at(0).at(0).toString(), message);
    QCOMPARE(echoes.count(), withLink ? 1 : 0); // with a link: the test's own marker alone
    QCOMPARE(adapter.currentRouteTable(), before);
}

void tst_CSwitcherFrame::nothingShownBeforeAnyRoute()
{
    const QList<RouteSourceLabel *> labels = sources();
    QCOMPARE(labels.size(), DeviceFacts::OutputCount);
    for (RouteSourceLabel *label : labels) {
        QVERIFY(label);
        QCOMPARE(label->text(), QString("–"));
        QCOMPARE(label->knowledge(), RouteSourceLabel::Knowledge::Unknown);
        QVERIFY(label->isVisible());
    }
}

void tst_CSwitcherFrame::confirmationBeforeOverwritingUnreadRoutes_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("changes"); // empty: no question
    QTest::addColumn<Routes>("routed"); // what the route sets, when it is sent

    const QMap<int, int> none;
    const QMap<int, int> output16 = {{15, 1}};
    const QMap<int, int> oneByOne = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    QMap<int, int> all;
    for (int k = 0; k < DeviceFacts::OutputCount; ++k)
        all.insert(k, 1);
    QTest::newRow("switch, cancelled") << QStringList{"Input 2", "Output 16", "Switch"} << "Cancel"
                                       << "Outputs 1–8 will be set to Input 1.\nOutputs 9–15 will be set to Input 3."
                                       << none;
    QTest::newRow("switch, sent") << QStringList{"Input 2", "Output 16", "Switch"} << "Send"
                                  << "Outputs 1–8 will be set to Input 1.\nOutputs 9–15 will be set to Input 3."
                                  << output16;
    QTest::newRow("one output amid others") << QStringList{"Input 2", "Output 3", "Output 9", "Switch"} << "Send"
                                            << "Outputs 1–2, 4–8 will be set to Input 1.\n"
                                               "Outputs 10–16 will be set to Input 3."
                                            << QMap<int, int>{{2, 1}, {8, 1}};
    QTest::newRow("one by one, cancelled") << QStringList{"One By One"} << "Cancel"
                                           << "Outputs 5–8 will be set to Input 1.\nOutputs 9–16 will be set to Input 3."
                                           << none;
    QTest::newRow("one by one, sent") << QStringList{"One By One"} << "Send"
                                      << "Outputs 5–8 will be set to Input 1.\nOutputs 9–16 will be set to Input 3."
                                      << oneByOne;
    QTest::newRow("switch all leaves nothing to ask") << QStringList{"Input 2", "Switch All"} << "Cancel" << QString()
                                                      << all;
}

// The link's route reply comes one byte short: the panel's table goes out only when the operator
// agrees, and once agreed (or sent whole) the link asks no more.
void tst_CSwitcherFrame::confirmationBeforeOverwritingUnreadRoutes()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, answer);
    QFETCH(QString, changes);
    QFETCH(Routes, routed);
    protocoladapter &adapter = protocoladapter::getInstance();
    QVERIFY(readRoutes(twoBlocks()));
    // A new link, whose routes cannot be read: the adapter still holds the ones read before.
    adapter.disconnectNet();
    emit adapter.linkStateChanged(adapter.linkStatus(LinkKind::Net));
    QVERIFY(readRoutes(mixedRoutes(), false));
    emit adapter.linkStateChanged(adapter.linkStatus(LinkKind::Net));
    QCOMPARE(toList(adapter.currentRouteTable()), twoBlocks());

    clickAll(clicks.mid(0, clicks.size() - 1));
    const QByteArray select = adapter.isSpliceMode() ? MatrixSelect : QByteArray();
    const QMap<int, int> after = routedAs(toTable(twoBlocks()), routed);
    ModalQuestion question;
    const QByteArray sent = trafficOf(peer, [&] { question = ModalQuestion::during(answer, [&] { click(clicks.last()); }); });
    QCOMPARE(question.asked, changes.isEmpty() ? 0 : 1);
    QCOMPARE(question.details, changes);
    if (routed.isEmpty()) {
        QCOMPARE(sent, QByteArray()); // nothing reached the device
        QCOMPARE(toList(adapter.currentRouteTable()), twoBlocks());
    } else {
        QCOMPARE(sent.toHex(' '), (select + CommandBuilder().routeTableFrame(after)).toHex(' '));
    }

    // Asked again only while nothing was sent (a take that went out unticked the outputs).
    for (const QString &text : clicks.mid(0, clicks.size() - 1)) {
        if (!box(text)->isChecked())
            click(text);
    }
    const ModalQuestion again = ModalQuestion::during("Cancel", [&] { click(clicks.last()); });
    QCOMPARE(again.asked, routed.isEmpty() ? 1 : 0);
}

void tst_CSwitcherFrame::routesShownAfterEachKindOfRoute_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<Routes>("routed");
    QMap<int, int> all;
    for (int k = 0; k < DeviceFacts::OutputCount; ++k)
        all.insert(k, 3);
    QTest::newRow("switch") << QStringList{"Input 2", "Output 1", "Output 5", "Output 16", "Switch"}
                            << QMap<int, int>{{0, 1}, {4, 1}, {15, 1}};
    QTest::newRow("4 channels") << QStringList{"4 Channels", "Output 2", "Output 3", "Switch"}
                                << QMap<int, int>{{1, 4}, {2, 4}};
    QTest::newRow("switch all") << QStringList{"Input 4", "Switch All"} << all;
    QTest::newRow("one by one") << QStringList{"One By One"} << QMap<int, int>{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
}

// The routes read from the device read plainly; an output a route changed reads as assumed
// until the next read, an output it sent unchanged keeps the device's word.
void tst_CSwitcherFrame::routesShownAfterEachKindOfRoute()
{
    QFETCH(QStringList, clicks);
    QFETCH(Routes, routed);
    QVERIFY(readRoutes(mixedRoutes()));
    QList<RouteSourceLabel *> labels = sources();
    QString reportedTip;
    for (int k = 0; k < labels.size(); ++k) {
        QCOMPARE(labels.at(k)->knowledge(), RouteSourceLabel::Knowledge::Reported);
        QCOMPARE(labels.at(k)->input(), mixedRoutes().at(k));
        QTRY_COMPARE(labels.at(k)->text(), defaultSource(mixedRoutes().at(k)));
        reportedTip = labels.at(k)->toolTip();
        QVERIFY(reportedTip.contains(wholeSource(mixedRoutes().at(k))));
    }

    const QMap<int, int> after = routedAs(toTable(mixedRoutes()), routed);
    const QByteArray sent = trafficOf(peer, [&] { clickAll(clicks); });
    QVERIFY(sent.endsWith(CommandBuilder().routeTableFrame(after)));
    for (int k = 0; k < labels.size(); ++k) {
        const bool changed = after.value(k) != mixedRoutes().at(k);
        const QString name = defaultSource(after.value(k));
        QCOMPARE(labels.at(k)->input(), after.value(k));
        QCOMPARE(labels.at(k)->knowledge(), changed ? RouteSourceLabel::Knowledge::Assumed
                                                    : RouteSourceLabel::Knowledge::Reported);
        QTRY_COMPARE(labels.at(k)->text(), changed ? name + "?" : name);
        QCOMPARE(labels.at(k)->toolTip().contains("assumed, not read back"), changed);
        QVERIFY(labels.at(k)->toolTip().contains(wholeSource(after.value(k))));
    }
    QVERIFY(!reportedTip.contains("assumed"));

    // The next read brings the device's word back on every output.
    QVERIFY(readRoutes(toList(after)));
    for (int k = 0; k < labels.size(); ++k)
        QCOMPARE(labels.at(k)->knowledge(), RouteSourceLabel::Knowledge::Reported);
}

void tst_CSwitcherFrame::sourcesFollowNamesAndLanguage()
{
    QVERIFY(readRoutes(mixedRoutes()));
    const QString longName = QStringLiteral("Main stage camera, left side");
    rename("Input 2", "Camera", "OK");
    rename("Input 3", longName, "OK");
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(panel, &change);

    const QList<RouteSourceLabel *> labels = sources();
    for (int k = 0; k < labels.size(); ++k) {
        const int input = mixedRoutes().at(k);
        RouteSourceLabel *label = labels.at(k);
        if (input == 1) {
            QTRY_COMPARE(label->text(), QString("Camera"));
        } else if (input == 2) {
            QVERIFY2(label->text().endsWith("…"), qPrintable(label->text())); // cut to its room
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
            QVERIFY(label->toolTip().contains(longName));
        } else {
            QTRY_COMPARE(label->text(), defaultSource(input));
        }
    }
}

void tst_CSwitcherFrame::routesForgottenWhenNoLinkRemains()
{
    QVERIFY(readRoutes(mixedRoutes()));
    protocoladapter &adapter = protocoladapter::getInstance();
    adapter.disconnectNet();
    emit adapter.linkStateChanged(adapter.linkStatus(LinkKind::Net));
    for (RouteSourceLabel *label : sources()) {
        QCOMPARE(label->text(), QString("–"));
        QCOMPARE(label->knowledge(), RouteSourceLabel::Knowledge::Unknown);
    }
}

void tst_CSwitcherFrame::routesOneInputToSeveralOutputs()
{
    QVERIFY(linkUp());
    clickAll({"Input 2", "Output 1", "Output 5", "Output 16"});

    // The first switch after start-up selects the matrix first; the table starts all on input 0.
    const QByteArray route = QByteArray::fromHex("C5 3A 0A 12 01 01 00 01 00 00 00 00 10 2E");
    QCOMPARE(trafficOf(peer, [this] { click("Switch"); }).toHex(' '), (MatrixSelect + route).toHex(' '));
    clickAll({"Output 1", "Output 5", "Output 16"}); // the take unticked them
    QCOMPARE(trafficOf(peer, [this] { click("Switch"); }).toHex(' '), route.toHex(' '));
}

void tst_CSwitcherFrame::outputTicksClearAfterATake_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Switch") << "Switch";
    QTest::newRow("Switch All") << "Switch All";
}

// A take that went out unticks the outputs and keeps the input, so ticking one more output
// afterwards moves only that one.
void tst_CSwitcherFrame::outputTicksClearAfterATake()
{
    QFETCH(QString, action);
    QVERIFY(linkUp());
    clickAll({"Input 3", "Output 1", "Output 5"});
    QVERIFY(!trafficOf(peer, [&] { click(action); }).isEmpty());
    for (int n = 1; n <= DeviceFacts::OutputCount; ++n)
        QVERIFY2(!box(QStringLiteral("Output %1").arg(n))->isChecked(), qPrintable(QString::number(n)));
    QVERIFY(box("Input 3")->isChecked());

    const QMap<int, int> before = protocoladapter::getInstance().currentRouteTable();
    click("Output 2");
    QMap<int, int> expected = before;
    expected[1] = 2;
    QCOMPARE(trafficOf(peer, [this] { click("Switch"); }).toHex(' '), CommandBuilder().routeTableFrame(expected).toHex(' '));
    QCOMPARE(protocoladapter::getInstance().currentRouteTable(), expected);
}

// The key sequence the tool tip names does what a click on "Switch" does.
void tst_CSwitcherFrame::switchHasAShortcutShownInItsToolTip()
{
    QVERIFY(linkUp());
    auto *button = buttonWithText<QPushButton>(panel, "Switch");
    QVERIFY(button);
    const QKeySequence keys = button->shortcut();
    QCOMPARE(keys.count(), 1);
    QVERIFY2(button->toolTip().contains(keys.toString(QKeySequence::NativeText)), qPrintable(button->toolTip()));

    host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host.get()));
    clickAll({"Input 3", "Output 2", "Output 7"});
    const QByteArray route = routeAfter(2, {2, 7});
    const int key = keys[0] & ~Qt::KeyboardModifierMask;
    const auto modifiers = Qt::KeyboardModifiers(keys[0] & Qt::KeyboardModifierMask);
    QSignalSpy clicked(button, SIGNAL(clicked(bool)));
    const QByteArray sent = trafficOf(peer, [&] {
        QTest::keyClick(host.get(), Qt::Key(key), modifiers);
        QTRY_COMPARE_WITH_TIMEOUT(clicked.count(), 1, 10000); // a shortcut clicks the button a moment later
    });
    QCOMPARE(sent.toHex(' '), route.toHex(' '));
}

void tst_CSwitcherFrame::matrixSelectOnlyAfterASpliceSetting_data()
{
    QTest::addColumn<QString>("spliceButton");
    QTest::addColumn<bool>("selectsMatrix");
    QTest::newRow("input signal") << "HDMI2" << true;
    QTest::newRow("DP signal") << "DP" << true;
    QTest::newRow("splice model") << "OK" << true;
    QTest::newRow("address display") << "Open" << false;
    QTest::newRow("splice address") << "Turn" << false;
    QTest::newRow("audio") << "UA1" << false;
}

void tst_CSwitcherFrame::matrixSelectOnlyAfterASpliceSetting()
{
    QFETCH(QString, spliceButton);
    QFETCH(bool, selectsMatrix);
    QVERIFY(linkUp());
    auto *splice = new spliceframe(host.get());
    clickAll({"Input 3", "Output 2"});
    click("Switch"); // whatever came before, the matrix is now selected

    QAbstractButton *setting = buttonWithText(splice, spliceButton);
    QVERIFY(setting);
    clickButton(setting);
    const QByteArray expected = (selectsMatrix ? MatrixSelect : QByteArray()) + routeAfter(2, {2});
    click("Output 2"); // each take unticks the outputs
    QCOMPARE(trafficOf(peer, [this] { click("Switch"); }).toHex(' '), expected.toHex(' '));
    click("Output 2");
    QCOMPARE(trafficOf(peer, [this] { click("Switch"); }).toHex(' '), routeAfter(2, {2}).toHex(' '));
}

void tst_CSwitcherFrame::switchAllIgnoresTheOutputTicks_data()
{
    QTest::addColumn<QString>("inputBox");
    QTest::addColumn<int>("input");
    QTest::newRow("fourth input") << "Input 4" << 3;
    QTest::newRow("4 Channels") << "4 Channels" << 4;
}

void tst_CSwitcherFrame::switchAllIgnoresTheOutputTicks()
{
    QFETCH(QString, inputBox);
    QFETCH(int, input);
    QVERIFY(linkUp());
    QVERIFY(!protocoladapter::getInstance().isSpliceMode());
    clickAll({inputBox, "Output 2", "Output 9"});

    // Every output shows the input: each data byte carries it in both nibbles.
    const QByteArray expected = CommandBuilder::frame(CommandBuilder::MatrixGroup, 0x01,
                                                      QByteArray(8, char(input * 0x11)));
    QCOMPARE(routeAfter(input, allOutputs()), expected);
    QCOMPARE(trafficOf(peer, [this] { click("Switch All"); }).toHex(' '), expected.toHex(' '));
}

void tst_CSwitcherFrame::oneByOneIgnoresTheTicks()
{
    QVERIFY(linkUp());
    clickAll({"Input 4", "Output 9"});
    QMap<int, int> table = protocoladapter::getInstance().currentRouteTable();
    for (int k = 0; k < 4; ++k)
        table[k] = k;
    const QByteArray expected = CommandBuilder().routeTableFrame(table);
    QCOMPARE(trafficOf(peer, [this] { click("One By One"); }).toHex(' '), expected.toHex(' '));
    QCOMPARE(protocoladapter::getInstance().currentRouteTable(), table);
}

void tst_CSwitcherFrame::fourChannelsPassesInputFour()
{
    QVERIFY(linkUp());
    clickAll({"4 Channels", "Output 2", "Output 3"});
    const QByteArray expected = routeAfter(4, {2, 3});
    QCOMPARE(trafficOf(peer, [this] { click("Switch"); }).toHex(' '), expected.toHex(' '));
}

void tst_CSwitcherFrame::onlyOneInputIsSelected()
{
    QVERIFY(linkUp());
    clickAll({"Input 2", "Input 3", "Output 1"});
    QVERIFY(!box("Input 2")->isChecked());
    QVERIFY(box("Input 3")->isChecked());
    const QByteArray expected = routeAfter(2, {1});
    QCOMPARE(trafficOf(peer, [this] { click("Switch"); }).toHex(' '), expected.toHex(' '));

    // Clicking the ticked input again leaves none selected.
    click("Input 3");
    for (const char *text : {"Input 1", "Input 2", "Input 3", "Input 4", "4 Channels"})
        QVERIFY2(!box(text)->isChecked(), text);
    QCOMPARE(trafficOf(peer, [this] { click("Switch"); }), QByteArray());
    QCOMPARE(trafficOf(peer, [this] { click("Switch All"); }), QByteArray());
}

void tst_CSwitcherFrame::nothingIsSentWithoutAValidSelection_data()
{
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QString>("action");
    QTest::newRow("outputs without input") << QStringList{"Output 4"} << "Switch";
    QTest::newRow("input without outputs") << QStringList{"Input 1"} << "Switch";
    QTest::newRow("output unticked again") << QStringList{"Input 1", "Output 4", "Output 4"} << "Switch";
    QTest::newRow("all without input") << QStringList{"Output 4"} << "Switch All";
}

void tst_CSwitcherFrame::nothingIsSentWithoutAValidSelection()
{
    QFETCH(QStringList, ticks);
    QFETCH(QString, action);
    QVERIFY(linkUp());
    const QMap<int, int> before = protocoladapter::getInstance().currentRouteTable();
    clickAll(ticks);
    QCOMPARE(trafficOf(peer, [&] { click(action); }), QByteArray());
    QCOMPARE(protocoladapter::getInstance().currentRouteTable(), before);
}

void tst_CSwitcherFrame::edidTypeAllowsOneOutput_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("ticked");
    QTest::newRow("All") << 0 << QList<int>{3, 7};
    QTest::newRow("Video") << 1 << QList<int>{3, 7};
    QTest::newRow("Audio") << 2 << QList<int>{3, 7};
    QTest::newRow("EDID") << 3 << QList<int>{7};
    QTest::newRow("unknown type") << 9 << QList<int>{3, 7};
}

void tst_CSwitcherFrame::edidTypeAllowsOneOutput()
{
    QFETCH(int, type);
    QFETCH(QList<int>, ticked);
    QVERIFY(linkUp());
    settingsSnapshot().audio = type; // read afresh on every output click
    clickAll({"Input 1", "Output 3", "Output 7"});
    for (int n = 1; n <= DeviceFacts::OutputCount; ++n)
        QCOMPARE(box(QStringLiteral("Output %1").arg(n))->isChecked(), ticked.contains(n));
    const QByteArray expected = routeAfter(0, ticked);
    QCOMPARE(trafficOf(peer, [this] { click("Switch"); }).toHex(' '), expected.toHex(' '));
}

void tst_CSwitcherFrame::renameThroughTheDialog_data()
{
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QString>("newBefore"); // what the "New" field offers: the box's text
    QTest::addColumn<QString>("boxAfter");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("aliasAfter");

    // The default line names the box as it reads, counted from 1.
    QTest::newRow("input accepted") << "Input 1" << "Camera" << "OK" << "Matrix In Alias" << "Input 1"
                                    << "Input 1" << "Camera" << "InputAlias/1" << "Camera";
    QTest::newRow("4 Channels accepted") << "4 Channels" << "Quad" << "OK" << "Matrix In Alias" << "4 Channels"
                                         << "4 Channels" << "Quad" << "InputAlias/5" << "Quad";
    QTest::newRow("output canceled") << "Output 2" << "Lobby" << "Cancel" << "Matrix Out Alias" << "Output 2"
                                     << "Output 2" << "Output 2" << "OutputAlias/2" << QString();
    // The box's own default text takes the name away: the file holds none.
    QTest::newRow("empty New field") << "Output 5" << "" << "OK" << "Matrix Out Alias" << "Output 5"
                                     << "Output 5" << "Output 5" << "OutputAlias/5" << QString();
    QTest::newRow("default text typed") << "Output 16" << "Output 16" << "OK" << "Matrix Out Alias" << "Output 16"
                                        << "Output 16" << "Output 16" << "OutputAlias/16" << QString();
}

void tst_CSwitcherFrame::renameThroughTheDialog()
{
    QFETCH(QString, boxText);
    QFETCH(QString, typed);
    QFETCH(QString, press);
    QFETCH(QString, boxAfter);
    QFETCH(QString, key);

    const DialogSeen seen = rename(boxText, typed, press);
    QTEST(seen.title, "title");
    QTEST(seen.defaultText, "defaultText");
    QTEST(seen.newText, "newBefore");
    QVERIFY2(box(boxAfter), qPrintable(boxAfter));
    QTEST(aliasInFile(key).toString(), "aliasAfter");

    // The dialog offers the box as it reads now, not the stored default behind it.
    QCOMPARE(rename(boxAfter, QString(), "Cancel").newText, boxAfter);
}

void tst_CSwitcherFrame::aNameAgainstTheRuleIsRefusedInTheDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("a terminal escape") << QStringLiteral("Stage\x1b[2J");
    QTest::newRow("a direction override") << QStringLiteral("abc\u202Edef");
    QTest::newRow("65 characters") << QString(65, QChar('x'));
}

// The rule the service holds every client's names to: the dialog stays open and says why, and
// nothing reaches the box or the file.
void tst_CSwitcherFrame::aNameAgainstTheRuleIsRefusedInTheDialog()
{
    QFETCH(QString, typed);
    CheckBoxWithMenu *target = box("Output 3");
    QVERIFY(target);
    QString refusal;
    bool stayedOpen = false;
    onNextModal([&](QWidget *dialog) {
        QLineEdit *field = dialog->findChildren<QLineEdit *>().at(1);
        field->setText(typed);
        clickButton(buttonWithText<QPushButton>(dialog, "OK"));
        stayedOpen = dialog->isVisible();
        refusal = qobject_cast<CAliasSetting *>(dialog)->refusal();
        clickButton(buttonWithText<QPushButton>(dialog, "Cancel"));
    });
    menuEntry(target, QStringLiteral("Rename"))->trigger();

    QVERIFY(stayedOpen);
    QCOMPARE(refusal, QStringLiteral("A name holds at most 64 characters and no control characters."));
    QCOMPARE(target->text(), QStringLiteral("Output 3"));
    QCOMPARE(aliasInFile("OutputAlias/3").toString(), QString());
}

void tst_CSwitcherFrame::renameReachesTheFileAtOnce()
{
    // Created with every name empty when the panel was made.
    QCOMPARE(aliasInFile("InputAlias/3").toString(), QString());
    QCOMPARE(aliasInFile("OutputAlias/16").toString(), QString());
    // A second name for the file as it stands: a file replaced keeps its old text under it, a
    // file rewritten in place would show the new text there too.
    const QByteArray created = caseDir->read("AliasConfig.ini");
    QCOMPARE(::link(QFile::encodeName(caseDir->filePath("AliasConfig.ini")).constData(),
                    QFile::encodeName(caseDir->filePath("as-created")).constData()),
             0);

    // One dialog serves both kinds; each name is on disk as soon as the dialog closes.
    QCOMPARE(rename("Input 1", "Camera", "OK").title, QString("Matrix In Alias"));
    QCOMPARE(aliasInFile("InputAlias/1").toString(), QString("Camera"));
    QCOMPARE(rename("Output 2", "Lobby", "OK").title, QString("Matrix Out Alias"));
    QCOMPARE(aliasInFile("OutputAlias/2").toString(), QString("Lobby"));
    QCOMPARE(aliasInFile("OutputAlias/3").toString(), QString());
    QVERIFY(box("Camera") && box("Lobby"));

    // A new file took the old one's place, and no temporary file stays behind.
    QCOMPARE(caseDir->read("as-created"), created);
    QCOMPARE(QDir(caseDir->path()).entryList(QDir::Files), (QStringList{"AliasConfig.ini", "as-created"}));

    delete panel;
    panel = nullptr;
    QCOMPARE(aliasInFile("InputAlias/1").toString(), QString("Camera"));
    QCOMPARE(aliasInFile("OutputAlias/2").toString(), QString("Lobby"));
    QCOMPARE(aliasInFile("InputAlias/64").toString(), QString());
}

// A program killed right after a rename (no destructor, no exit) has the name on disk.
void tst_CSwitcherFrame::renameSurvivesAKill()
{
    const QString name = QStringLiteral("Bühne 2");
    QProcess helper;
    helper.setWorkingDirectory(caseDir->path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    helper.setProcessEnvironment(env);
    helper.start(QCoreApplication::applicationDirPath() + "/switcher-rename", {"5", name});
    QVERIFY(helper.waitForStarted());
    QByteArray said;
    QTRY_VERIFY2_WITH_TIMEOUT((said += helper.readAllStandardOutput()).contains("renamed"),
                              helper.readAllStandardError().constData(), 30000);
    helper.kill();
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

    QCOMPARE(aliasInFile("OutputAlias/5").toString(), name);
    QCOMPARE(aliasInFile("OutputAlias/4").toString(), QString());
}

void tst_CSwitcherFrame::nonAsciiAliasesSurviveASaveAndALoad()
{
    const QString name = QStringLiteral("大厅 Ü ✓ 東");
    rename("Output 3", name, "OK");
    QVERIFY(box(name));
    delete panel;
    QVERIFY(caseDir->read("AliasConfig.ini").contains(name.toUtf8()));

    panel = new CSwitcherFrame(host.get());
    QVERIFY(box(name)); // shown from the start
    QVERIFY(!box("Output 3"));
    QCOMPARE(rename(name, QString(), "Cancel").newText, name);
}

void tst_CSwitcherFrame::languageChangeReTextsTheBoxesAndKeepsTheAliases()
{
    rename("Input 1", "Camera", "OK");
    rename("Output 16", "Stage", "OK");
    QVERIFY(box("Camera") && box("Stage"));

    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(panel, &change);

    for (int n = 2; n <= 4; ++n)
        QVERIFY2(box(QStringLiteral("Input %1").arg(n)), qPrintable(QString::number(n)));
    QVERIFY(box("4 Channels"));
    for (int n = 1; n < DeviceFacts::OutputCount; ++n)
        QVERIFY2(box(QStringLiteral("Output %1").arg(n)), qPrintable(QString::number(n)));
    QVERIFY(box("Camera") && box("Stage")); // the operator's names stay
    QVERIFY(!box("Input 1") && !box("Output 16"));
    QStringList titles;
    for (QGroupBox *group : panel->findChildren<QGroupBox *>())
        titles << group->title();
    QCOMPARE(titles, (QStringList{"Matrix In", "Matrix Out"}));
    for (const char *text : {"Switch", "Switch All", "One By One"})
        QVERIFY2(buttonWithText<QPushButton>(panel, text), text);

    // The default line follows what an unnamed box reads now.
    const DialogSeen seen = rename("Output 3", QString(), "Cancel");
    QCOMPARE(seen.defaultText, QString("Output 3"));
    QCOMPARE(seen.newText, QString("Output 3"));
    QCOMPARE(rename("Camera", QString(), "Cancel").newText, QString("Camera"));
}

namespace {

// What an unnamed box reads in a language: the word before the number of an input and an output,
// and the fifth input's name.
struct BoxDefaults
{
    QString input;
    QString output;
    QString quad;
};

BoxDefaults boxDefaults(const QString &translation)
{
    if (translation.contains("zh_cn"))
        return {QStringLiteral("输入"), QStringLiteral("输出"), QStringLiteral("4 通道")};
    if (translation.contains("zh_tw"))
        return {QStringLiteral("輸入"), QStringLiteral("輸出"), QStringLiteral("4 通道")};
    return {QStringLiteral("Input"), QStringLiteral("Output"), QStringLiteral("4 Channels")};
}

} // namespace

void tst_CSwitcherFrame::namesAtStartAndAfterLanguageChanges_data()
{
    QTest::addColumn<QString>("startLanguage"); // a translation file, or empty for English
    QTest::addColumn<QString>("laterLanguage");
    QTest::newRow("English, then Simplified") << "" << "Lang/zh_cn.qm";
    QTest::newRow("Simplified, then Traditional") << "Lang/zh_cn.qm" << "Lang/zh_tw.qm";
    QTest::newRow("Traditional, then English") << "Lang/zh_tw.qm" << "";
}

// One file from an earlier version, read in each language. Input 1 holds the old stored default,
// input 2 a name, input 3 an old default of its own, input 4 a name that starts like one, input 5
// the old default; output 1 a name, output 2 the old default, output 3 nothing, output 4 another
// output's old default (a name like any other), output 5 an English default, output 6 no key.
void tst_CSwitcherFrame::namesAtStartAndAfterLanguageChanges()
{
    QFETCH(QString, startLanguage);
    QFETCH(QString, laterLanguage);
    delete panel;
    panel = nullptr;
    QVERIFY(caseDir->write("AliasConfig.ini", "[InputAlias]\n1=输入通道 1\n2=Camera\n3=输入通道 3\n"
                                              "4=输入通道 3 left\n5=输入通道 5\n"
                                              "[OutputAlias]\n1=Lobby\n2=输出通道 2\n3=\n4=输出通道 5\n"
                                              "5=Output 5\n"));
    for (const char *file : {"Lang/zh_cn.qm", "Lang/zh_tw.qm"})
        QVERIFY(caseDir->copyRunFile(file));

    QTranslator translator;
    const auto useLanguage = [&](const QString &file) {
        QCoreApplication::removeTranslator(&translator);
        if (!file.isEmpty()) {
            QVERIFY(translator.load(caseDir->filePath(file)));
            QCoreApplication::installTranslator(&translator);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    };
    const auto check = [&](const QString &language) {
        const BoxDefaults word = boxDefaults(language);
        const auto numbered = [](const QString &prefix, int n) { return prefix + " " + QString::number(n); };
        QStringList shown;
        for (CheckBoxWithMenu *b : panel->findChildren<CheckBoxWithMenu *>())
            shown << b->text();
        QStringList expected{numbered(word.input, 1), "Camera", numbered(word.input, 3), "输入通道 3 left", word.quad,
                             "Lobby", numbered(word.output, 2), numbered(word.output, 3), "输出通道 5",
                             numbered(word.output, 5)};
        for (int n = 6; n <= DeviceFacts::OutputCount; ++n)
            expected << numbered(word.output, n);
        QCOMPARE(shown, expected);
    };

    useLanguage(startLanguage);
    panel = new CSwitcherFrame(host.get());
    check(startLanguage);

    useLanguage(laterLanguage);
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(panel, &change);
    check(laterLanguage);
    useLanguage(QString());
}

void tst_CSwitcherFrame::switchTypeIsWrittenBackAtDestruction_data()
{
    QTest::addColumn<int>("startType");
    QTest::addColumn<int>("laterType");
    QTest::addColumn<bool>("written");
    QTest::newRow("no key: 0 is written") << 0 << 0 << true;
    QTest::newRow("EDID comes back") << 3 << 1 << true;
    QTest::newRow("unknown type is left alone") << 7 << 2 << false;
}

void tst_CSwitcherFrame::switchTypeIsWrittenBackAtDestruction()
{
    QFETCH(int, startType);
    QFETCH(int, laterType);
    QFETCH(bool, written);
    ScratchDir own;
    settingsSnapshot().audio = startType;
    auto frame = std::make_unique<CSwitcherFrame>();
    settingsSnapshot().audio = laterType;
    frame.reset();

    QSettings file(QStringLiteral("UserData.ini"), QSettings::IniFormat);
    QCOMPARE(file.contains("audio"), written);
    if (written) {
        QCOMPARE(SettingsStore::getAudio(), startType);
        QCOMPARE(settingsSnapshot().audio, startType);
    } else {
        QCOMPARE(settingsSnapshot().audio, laterType);
    }
}

// A Switch and a rename leave their records in the service's audit log, as the panel's own
// operator's: the panel reaches the device directly, not through the service's queue.
void tst_CSwitcherFrame::theOperatorsChangesAreKeptAsThePanels()
{
    QVERIFY(linkUp());
    const QDateTime start = QDateTime::currentDateTime();
    clickAll({"Input 2", "Output 1", "Output 5", "Switch"});
    QCOMPARE(rename("Output 2", "Lobby", "OK").title, QString("Matrix Out Alias"));

    const QJsonArray records = MatrixService::panelService().audit().read(start);
    QCOMPARE(records.size(), 2);
    const QJsonObject routed = records.at(0).toObject();
    QCOMPARE(routed.value("what").toObject(), QJsonObject({{"cmd", "route"}, {"input", 2}, {"outputs", QJsonArray{1, 5}}}));
    const QJsonObject renamed = records.at(1).toObject();
    QCOMPARE(renamed.value("what").toObject(),
             QJsonObject({{"cmd", "label.set"}, {"kind", "output"}, {"port", 2}, {"name", "Lobby"}}));
    for (const QJsonObject &r : {routed, renamed}) {
        QCOMPARE(r.value("role").toString(), QStringLiteral("panel"));
        QCOMPARE(r.value("who").toString(), MatrixService::panelService().localOrigin());
        QVERIFY(r.value("ok").toBool());
    }
}

QTEST_MAIN(tst_CSwitcherFrame)
#include "tst_CSwitcherFrame.moc"
