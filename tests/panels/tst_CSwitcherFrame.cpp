// The switcher panel driven by clicks, with the adapter linked to a loopback peer. The adapter is
// one per process and keeps its link, route table and splice state, so the cases run in the order
// declared: the first one runs before the link is up, and the routing cases work out the frame
// they expect from the route table they start from.
#include "ModalDialog.h"
#include "PeerTraffic.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "WidgetFinder.h"
#include "panels/CSwitcherFrame.h"
#include "panels/spliceframe.h"
#include "protocol/CommandBuilder.h"
#include "protocol/protocoladapter.h"
#include "settings/SettingsSnapshot.h"
#include "settings/SettingsStore.h"
#include "widgets/CheckBoxWithMenu.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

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
    for (int n = 1; n <= CSwitcherFrame::OutputCount; ++n)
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
    void routesOneInputToSeveralOutputs();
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

    void renameThroughTheDialog_data();
    void renameThroughTheDialog();
    void aliasFileIsWrittenWhenThePanelIsDestroyed();
    void nonAsciiAliasesSurviveASaveAndALoad();
    void languageChangeReTextsTheBoxesAndKeepsTheAliases();
    void switchTypeIsWrittenBackAtDestruction_data();
    void switchTypeIsWrittenBackAtDestruction();

private:
    CheckBoxWithMenu *box(const QString &text) const;
    void click(const QString &text) const;
    void clickAll(const QStringList &texts) const;
    bool linkUp();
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

bool tst_CSwitcherFrame::linkUp()
{
    protocoladapter &adapter = protocoladapter::getInstance();
    return adapter.isNetConnected() || adapter.connectNet("127.0.0.1", QString::number(peer.port()));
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

    clickAll({"Input2", "Output1", "Switch", "Switch All", "One By One"});
    QVERIFY(box("Input2")->isChecked());
    QVERIFY(box("Output1")->isChecked());
    QCOMPARE(echoes.count(), 0);
    QCOMPARE(adapter.currentRouteTable(), before);
    QVERIFY(adapter.isSpliceMode());
    QVERIFY(!peer.hasClient());
    QCOMPARE(peer.received(), QByteArray());
}

void tst_CSwitcherFrame::routesOneInputToSeveralOutputs()
{
    QVERIFY(linkUp());
    clickAll({"Input2", "Output1", "Output5", "Output16"});

    // The first switch after start-up selects the matrix first; the table starts all on input 0.
    const QByteArray route = QByteArray::fromHex("C5 3A 0A 12 01 01 00 01 00 00 00 00 10 2E");
    QCOMPARE(trafficOf(peer, [this] { click("Switch"); }).toHex(' '), (MatrixSelect + route).toHex(' '));
    QCOMPARE(trafficOf(peer, [this] { click("Switch"); }).toHex(' '), route.toHex(' '));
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
    clickAll({"Input3", "Output2", "Output7"});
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
    QTest::newRow("splice model") << "Ok" << true;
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
    clickAll({"Input3", "Output2"});
    click("Switch"); // whatever came before, the matrix is now selected

    QAbstractButton *setting = buttonWithText(splice, spliceButton);
    QVERIFY(setting);
    clickButton(setting);
    const QByteArray expected = (selectsMatrix ? MatrixSelect : QByteArray()) + routeAfter(2, {2});
    QCOMPARE(trafficOf(peer, [this] { click("Switch"); }).toHex(' '), expected.toHex(' '));
    QCOMPARE(trafficOf(peer, [this] { click("Switch"); }).toHex(' '), routeAfter(2, {2}).toHex(' '));
}

void tst_CSwitcherFrame::switchAllIgnoresTheOutputTicks_data()
{
    QTest::addColumn<QString>("inputBox");
    QTest::addColumn<int>("input");
    QTest::newRow("fourth input") << "Input4" << 3;
    QTest::newRow("4 Channels") << "4 Channels" << 4;
}

void tst_CSwitcherFrame::switchAllIgnoresTheOutputTicks()
{
    QFETCH(QString, inputBox);
    QFETCH(int, input);
    QVERIFY(linkUp());
    QVERIFY(!protocoladapter::getInstance().isSpliceMode());
    clickAll({inputBox, "Output2", "Output9"});

    // Every output shows the input: each data byte carries it in both nibbles.
    const QByteArray expected = CommandBuilder::frame(CommandBuilder::MatrixGroup, 0x01,
                                                      QByteArray(8, char(input * 0x11)));
    QCOMPARE(routeAfter(input, allOutputs()), expected);
    QCOMPARE(trafficOf(peer, [this] { click("Switch All"); }).toHex(' '), expected.toHex(' '));
}

void tst_CSwitcherFrame::oneByOneIgnoresTheTicks()
{
    QVERIFY(linkUp());
    clickAll({"Input4", "Output9"});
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
    clickAll({"4 Channels", "Output2", "Output3"});
    const QByteArray expected = routeAfter(4, {2, 3});
    QCOMPARE(trafficOf(peer, [this] { click("Switch"); }).toHex(' '), expected.toHex(' '));
}

void tst_CSwitcherFrame::onlyOneInputIsSelected()
{
    QVERIFY(linkUp());
    clickAll({"Input2", "Input3", "Output1"});
    QVERIFY(!box("Input2")->isChecked());
    QVERIFY(box("Input3")->isChecked());
    const QByteArray expected = routeAfter(2, {1});
    QCOMPARE(trafficOf(peer, [this] { click("Switch"); }).toHex(' '), expected.toHex(' '));

    // Clicking the ticked input again leaves none selected.
    click("Input3");
    for (const char *text : {"Input1", "Input2", "Input3", "Input4", "4 Channels"})
        QVERIFY2(!box(text)->isChecked(), text);
    QCOMPARE(trafficOf(peer, [this] { click("Switch"); }), QByteArray());
    QCOMPARE(trafficOf(peer, [this] { click("Switch All"); }), QByteArray());
}

void tst_CSwitcherFrame::nothingIsSentWithoutAValidSelection_data()
{
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QString>("action");
    QTest::newRow("outputs without input") << QStringList{"Output4"} << "Switch";
    QTest::newRow("input without outputs") << QStringList{"Input1"} << "Switch";
    QTest::newRow("output unticked again") << QStringList{"Input1", "Output4", "Output4"} << "Switch";
    QTest::newRow("all without input") << QStringList{"Output4"} << "Switch All";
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
    clickAll({"Input1", "Output3", "Output7"});
    for (int n = 1; n <= CSwitcherFrame::OutputCount; ++n)
        QCOMPARE(box(QStringLiteral("Output%1").arg(n))->isChecked(), ticked.contains(n));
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
    QTest::addColumn<QString>("aliasBefore");
    QTest::addColumn<QString>("boxAfter");
    QTest::addColumn<QString>("aliasAfter");

    QTest::newRow("input accepted") << "Input1" << "Camera" << "Ok" << "Matrix In Alias" << "Matrix In 0"
                                    << "输入通道 1" << "Camera" << "Camera";
    QTest::newRow("4 Channels accepted") << "4 Channels" << "Quad" << "Ok" << "Matrix In Alias" << "Matrix In 4"
                                         << "输入通道 5" << "Quad" << "Quad";
    QTest::newRow("output canceled") << "Output2" << "Lobby" << "Cancel" << "Matrix Out Alias" << "Matrix Out 1"
                                     << "输出通道 2" << "Output2" << "输出通道 2";
    QTest::newRow("empty New field") << "Output5" << "" << "Ok" << "Matrix Out Alias" << "Matrix Out 4"
                                     << "输出通道 5" << "Matrix Out 4" << "Matrix Out 4";
}

void tst_CSwitcherFrame::renameThroughTheDialog()
{
    QFETCH(QString, boxText);
    QFETCH(QString, typed);
    QFETCH(QString, press);
    QFETCH(QString, boxAfter);
    QFETCH(QString, aliasAfter);

    const DialogSeen seen = rename(boxText, typed, press);
    QTEST(seen.title, "title");
    QTEST(seen.defaultText, "defaultText");
    QTEST(seen.newText, "aliasBefore");
    QVERIFY2(box(boxAfter), qPrintable(boxAfter));

    // The store holds the alias: the dialog offers it the next time.
    QCOMPARE(rename(boxAfter, QString(), "Cancel").newText, aliasAfter);
}

void tst_CSwitcherFrame::aliasFileIsWrittenWhenThePanelIsDestroyed()
{
    // Created with the default names when the panel was made.
    QCOMPARE(aliasInFile("InputAlias/3").toString(), QString("输入通道 3"));
    QCOMPARE(aliasInFile("OutputAlias/16").toString(), QString("输出通道 16"));

    // One dialog serves both kinds.
    QCOMPARE(rename("Input1", "Camera", "Ok").title, QString("Matrix In Alias"));
    QCOMPARE(rename("Output2", "Lobby", "Ok").title, QString("Matrix Out Alias"));
    QVERIFY(box("Camera") && box("Lobby"));
    QVERIFY(!caseDir->read("AliasConfig.ini").contains("Lobby")); // kept in memory meanwhile

    delete panel;
    panel = nullptr;
    QCOMPARE(aliasInFile("InputAlias/1").toString(), QString("Camera"));
    QCOMPARE(aliasInFile("OutputAlias/2").toString(), QString("Lobby"));
    QCOMPARE(aliasInFile("OutputAlias/3").toString(), QString("输出通道 3"));
    QCOMPARE(aliasInFile("InputAlias/64").toString(), QString("输入通道 64"));
}

void tst_CSwitcherFrame::nonAsciiAliasesSurviveASaveAndALoad()
{
    const QString name = QStringLiteral("大厅 Ü ✓ 東");
    rename("Output3", name, "Ok");
    QVERIFY(box(name));
    delete panel;
    QVERIFY(caseDir->read("AliasConfig.ini").contains(name.toUtf8()));

    panel = new CSwitcherFrame(host.get());
    QCOMPARE(box("Output3")->text(), QString("Output3")); // aliases are not shown at start
    QCOMPARE(rename("Output3", QString(), "Cancel").newText, name);
}

void tst_CSwitcherFrame::languageChangeReTextsTheBoxesAndKeepsTheAliases()
{
    rename("Input1", "Camera", "Ok");
    rename("Output16", "Stage", "Ok");
    QVERIFY(box("Camera") && box("Stage"));

    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(panel, &change);

    for (int n = 1; n <= 4; ++n)
        QVERIFY2(box(QStringLiteral("Matrix In%1").arg(n)), qPrintable(QString::number(n)));
    QVERIFY(box("4 Channels"));
    for (int n = 1; n <= CSwitcherFrame::OutputCount; ++n)
        QVERIFY2(box(QStringLiteral("Matrix Out%1").arg(n)), qPrintable(QString::number(n)));
    QVERIFY(!box("Camera") && !box("Stage"));
    QStringList titles;
    for (QGroupBox *group : panel->findChildren<QGroupBox *>())
        titles << group->title();
    QCOMPARE(titles, (QStringList{"Matrix In", "Matrix Out"}));
    for (const char *text : {"Switch", "Switch All", "One By One"})
        QVERIFY2(buttonWithText<QPushButton>(panel, text), text);

    QCOMPARE(rename("Matrix In1", QString(), "Cancel").newText, QString("Camera"));
    QCOMPARE(rename("Matrix Out16", QString(), "Cancel").newText, QString("Stage"));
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

QTEST_MAIN(tst_CSwitcherFrame)
#include "tst_CSwitcherFrame.moc"
