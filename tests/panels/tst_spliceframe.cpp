// The splice panel driven by clicks, with the adapter linked to a loopback peer that answers the
// status queries. The adapter is one per process and keeps its link and turn mask: the cases run
// in the order declared, the first before the link is up and the button frames from a turn mask
// of 0.
#include "PeerTraffic.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "WidgetFinder.h"
#include "panels/OperatorNotice.h"
#include "panels/spliceframe.h"
#include "protocol/CommandBuilder.h"
#include "protocol/protocoladapter.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const QByteArray SpliceSelect = QByteArray::fromHex("C5 3A 03 10 00 00 12");

QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(spaced);
}

// A status reply as the device gives it, a whole frame: model and gaps at offsets 6 to 8.
QByteArray modelReply(quint8 model, quint8 columnGap, quint8 rowGap)
{
    QByteArray data(6, '\0');
    data[1] = char(model);
    data[2] = char(columnGap);
    data[3] = char(rowGap);
    return CommandBuilder::frame(CommandBuilder::SpliceGroup, CommandBuilder::ModelQuery, data);
}

QByteArray statusQueries()
{
    const CommandBuilder builder;
    return builder.statusQueryFrame(CommandBuilder::ModelQuery)
           + builder.statusQueryFrame(CommandBuilder::RouteQuery)
           + builder.statusQueryFrame(CommandBuilder::ExtraQuery);
}

} // namespace

class tst_spliceframe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void sendsNothingWithoutALink();
    void wallSizesTheDeviceCanHold();
    void buttonsSendTheirFrames_data();
    void buttonsSendTheirFrames();
    void sentSettingsStandOut_data();
    void sentSettingsStandOut();
    void spliceModelKeepsTheGapLimit_data();
    void spliceModelKeepsTheGapLimit();
    void statusFromTheDeviceIsShown_data();
    void statusFromTheDeviceIsShown();
    void aLostLinkTakesTheMarksAway();

private:
    QAbstractButton *button(const QString &text) const;
    // The buttons that stand out, as "text=assumed" or "text=reported", in panel order.
    QStringList marked() const;
    QComboBox *combo(const char *label) const;
    QLineEdit *field(const char *label) const;
    static void choose(QComboBox *box, int number);
    static void retype(QLineEdit *edit, const QString &text);

    ScratchDir dir;
    TcpPeer peer;
    std::unique_ptr<QWidget> host;
    spliceframe *panel = nullptr;
};

void tst_spliceframe::initTestCase()
{
    host = std::make_unique<QWidget>();
    panel = new spliceframe(host.get());
    panel->setObjectName(QStringLiteral("spliceWidget"));
    (new QVBoxLayout(host.get()))->addWidget(panel);
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));
}

void tst_spliceframe::cleanupTestCase()
{
    host.reset();
}

QAbstractButton *tst_spliceframe::button(const QString &text) const
{
    return buttonWithText(panel, text);
}

QComboBox *tst_spliceframe::combo(const char *label) const
{
    return fieldBeside<QComboBox>(panel, label);
}

QLineEdit *tst_spliceframe::field(const char *label) const
{
    return fieldBeside<QLineEdit>(panel, label);
}

void tst_spliceframe::choose(QComboBox *box, int number)
{
    box->setCurrentIndex(box->findText(QString::number(number)));
    QCOMPARE(box->currentText(), QString::number(number));
}

// Clears the field and types the text key by key, so the field's validator sees every key.
void tst_spliceframe::retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void tst_spliceframe::sendsNothingWithoutALink()
{
    protocoladapter &adapter = protocoladapter::getInstance();
    QVERIFY(!adapter.isConnected());
    QSignalSpy echoes(&adapter, SIGNAL(sendData(QString)));
    const QList<QPushButton *> buttons = panel->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 5 + 1 + 4 + 4);
    QSignalSpy refused(&OperatorNotice::instance(), SIGNAL(refused(QString)));
    for (QPushButton *b : buttons)
        clickButton(b);
    QCOMPARE(echoes.count(), 0);
    // Every click says why it sent nothing.
    QCOMPARE(refused.count(), buttons.size());
    for (const QList<QVariant> &notice : refused)
        QCOMPARE(notice.at(0).toString(), QString("No link is open: connect first. Nothing was sent."));
    QCOMPARE(adapter.currentTurnMask(), 0);
    QVERIFY(!peer.hasClient());
    QCOMPARE(marked(), QStringList()); // nothing went out, so nothing stands out
}

// Rows and columns share one byte, a nibble each: 15 is the most either can be. The display
// addresses are not packed that way and go to 16.
void tst_spliceframe::wallSizesTheDeviceCanHold()
{
    const auto items = [](QComboBox *box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    QStringList upTo15;
    for (int n = 1; n <= 15; ++n)
        upTo15 << QString::number(n);
    QCOMPARE(items(combo("Row")), upTo15);
    QCOMPARE(items(combo("Column")), upTo15);
    QCOMPARE(items(combo("physical address")), upTo15 + QStringList{"16"});
    QCOMPARE(items(combo("Software address")), upTo15 + QStringList{"16"});
}

void tst_spliceframe::buttonsSendTheirFrames_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("physical");
    QTest::addColumn<int>("software");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("HDMI1") << "HDMI1" << 1 << 1 << SpliceSelect + hex("C5 3A 03 10 01 00 13");
    QTest::newRow("HDMI2") << "HDMI2" << 1 << 1 << SpliceSelect + hex("C5 3A 03 10 01 03 16");
    QTest::newRow("HDMI3") << "HDMI3" << 1 << 1 << SpliceSelect + hex("C5 3A 03 10 01 02 15");
    QTest::newRow("HDMI4") << "HDMI4" << 1 << 1 << SpliceSelect + hex("C5 3A 03 10 01 01 14");
    QTest::newRow("DP") << "DP" << 1 << 1 << SpliceSelect + hex("C5 3A 03 10 01 05 18");
    QTest::newRow("Open") << "Open" << 1 << 1 << hex("C5 3A 03 10 05 01 18");
    QTest::newRow("Close") << "Close" << 1 << 1 << hex("C5 3A 03 10 05 00 17");
    // The turn mask carries over from row to row.
    QTest::newRow("Turn 3 1") << "Turn" << 3 << 1 << hex("C5 3A 06 10 04 00 04 02 00 1F");
    QTest::newRow("Turn 16 2") << "Turn" << 16 << 2 << hex("C5 3A 06 10 04 80 04 0F 01 AD");
    QTest::newRow("No Turn 3 5") << "No Turn" << 3 << 5 << hex("C5 3A 06 10 04 80 00 02 04 9F");
    QTest::newRow("UA1") << "UA1" << 1 << 1 << hex("C5 3A 03 12 80 01 95");
    QTest::newRow("UA2") << "UA2" << 1 << 1 << hex("C5 3A 03 12 80 02 96");
    QTest::newRow("UA3") << "UA3" << 1 << 1 << hex("C5 3A 03 12 80 03 97");
    QTest::newRow("UA4") << "UA4" << 1 << 1 << hex("C5 3A 03 12 80 04 98");
}

void tst_spliceframe::buttonsSendTheirFrames()
{
    QFETCH(QString, press);
    QFETCH(int, physical);
    QFETCH(int, software);
    QFETCH(QByteArray, expected);
    protocoladapter &adapter = protocoladapter::getInstance();
    QVERIFY(adapter.isNetConnected() || adapter.connectNet("127.0.0.1", QString::number(peer.port())));
    choose(combo("physical address"), physical);
    choose(combo("Software address"), software);
    QAbstractButton *b = button(press);
    QVERIFY(b);
    QCOMPARE(trafficOf(peer, [b] { clickButton(b); }).toHex(' '), expected.toHex(' '));
}

QStringList tst_spliceframe::marked() const
{
    QStringList found;
    for (QPushButton *b : panel->findChildren<QPushButton *>()) {
        const QString knowledge = b->property("sent").toString();
        if (!knowledge.isEmpty())
            found << b->text() + "=" + knowledge;
    }
    return found;
}

void tst_spliceframe::sentSettingsStandOut_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("physical");
    QTest::addColumn<QStringList>("standOut");
    // From the rows before: DP and UA4 sent last, addresses hidden, display 16 turned.
    QTest::newRow("HDMI2, display 1 chosen") << "HDMI2" << 1
                                             << QStringList{"HDMI2=assumed", "Close=assumed", "No Turn=assumed", "UA4=assumed"};
    QTest::newRow("UA1, display 16 chosen") << "UA1" << 16
                                            << QStringList{"HDMI2=assumed", "Close=assumed", "Turn=assumed", "UA1=assumed"};
    QTest::newRow("Open") << "Open" << 16 << QStringList{"HDMI2=assumed", "Open=assumed", "Turn=assumed", "UA1=assumed"};
    QTest::newRow("No Turn 16") << "No Turn" << 16
                                << QStringList{"HDMI2=assumed", "Open=assumed", "No Turn=assumed", "UA1=assumed"};
}

// The device reports neither the signal, the audio nor the address display: the buttons of the
// ones this panel sent last stand out as assumed, and "Turn" or "No Turn" as the chosen display
// stands; the tool tips say so.
void tst_spliceframe::sentSettingsStandOut()
{
    QFETCH(QString, press);
    QFETCH(int, physical);
    QVERIFY(protocoladapter::getInstance().isNetConnected());
    choose(combo("physical address"), physical);
    QAbstractButton *b = button(press);
    QVERIFY(b);
    QVERIFY(!trafficOf(peer, [b] { clickButton(b); }).isEmpty());
    QTEST(marked(), "standOut");
    QVERIFY2(button(press)->toolTip().contains("assumed"), qPrintable(button(press)->toolTip()));
}

void tst_spliceframe::spliceModelKeepsTheGapLimit_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("rowGap");
    QTest::addColumn<QString>("columnGap");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("refusal"); // empty: sent without a word

    const QByteArray model = SpliceSelect + hex("C5 3A 05 10 02 32 14 0A 66");
    const QString columnGapTooBig = "The Column Gap must lie between 0 and 255 (entered: %1); nothing was sent.";
    const QString rowGapTooBig = "The Row Gap must lie between 0 and 255 (entered: %1); nothing was sent.";
    QTest::newRow("2 x 3, gaps 10 and 20") << 2 << 3 << "10" << "20" << model << QString();
    QTest::newRow("column gap 255") << 2 << 3 << "10" << "255" << SpliceSelect + hex("C5 3A 05 10 02 32 FF 0A 51")
                                    << QString();
    QTest::newRow("column gap 256") << 2 << 3 << "10" << "256" << QByteArray() << columnGapTooBig.arg(256);
    QTest::newRow("row gap 256") << 2 << 3 << "256" << "20" << QByteArray() << rowGapTooBig.arg(256);
    QTest::newRow("empty gap fields") << 1 << 1 << "" << "" << SpliceSelect + hex("C5 3A 05 10 02 11 00 00 27")
                                      << QString();
    QTest::newRow("only digits can be typed") << 2 << 3 << "1x0" << "2-5"
                                              << SpliceSelect + hex("C5 3A 05 10 02 32 19 0A 6B") << QString();
    QTest::newRow("column gap beyond the int range") << 2 << 3 << "10" << "99999999999" << QByteArray()
                                                     << columnGapTooBig.arg("99999999999");
    QTest::newRow("row gap beyond the int range") << 2 << 3 << "4294967296" << "10" << QByteArray()
                                                  << rowGapTooBig.arg("4294967296");
    QTest::newRow("15 x 15, the largest wall") << 15 << 15 << "0" << "0"
                                               << SpliceSelect + CommandBuilder().spliceModelFrame(15, 15, 0, 0) << QString();
}

void tst_spliceframe::spliceModelKeepsTheGapLimit()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QString, rowGap);
    QFETCH(QString, columnGap);
    QFETCH(QByteArray, expected);
    QFETCH(QString, refusal);
    QVERIFY(protocoladapter::getInstance().isNetConnected());
    choose(combo("Row"), rows);
    choose(combo("Column"), columns);
    retype(field("Row Gap"), rowGap);
    retype(field("Column Gap"), columnGap);
    QSignalSpy refused(&OperatorNotice::instance(), SIGNAL(refused(QString)));
    QCOMPARE(trafficOf(peer, [this] { clickButton(button("OK")); }).toHex(' '), expected.toHex(' '));
    QCOMPARE(refused.count(), refusal.isEmpty() ? 0 : 1);
    if (!refusal.isEmpty())
        QCOMPARE(refused.at(0).at(0).toString(), refusal);
}

void tst_spliceframe::statusFromTheDeviceIsShown_data()
{
    QTest::addColumn<QByteArray>("modelReply");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("rowGap");
    QTest::addColumn<QString>("columnGap");

    // Before each status the panel shows 5 rows, 7 columns and gaps of 1.
    QTest::newRow("2 x 3") << modelReply(0x32, 20, 10) << "2" << "3" << "10" << "20";
    QTest::newRow("15 rows, 9 columns") << modelReply(0x9F, 0xC8, 5) << "15" << "9" << "5" << "200";
    QTest::newRow("no rows") << modelReply(0x30, 0, 255) << "5" << "3" << "255" << "0";
    QTest::newRow("no columns") << modelReply(0x04, 7, 8) << "4" << "7" << "8" << "7";
}

void tst_spliceframe::statusFromTheDeviceIsShown()
{
    QFETCH(QByteArray, modelReply);
    protocoladapter &adapter = protocoladapter::getInstance();
    QVERIFY(adapter.isNetConnected());
    choose(combo("Row"), 5);
    choose(combo("Column"), 7);
    retype(field("Row Gap"), "1");
    retype(field("Column Gap"), "1");

    peer.setResponder([modelReply](const QByteArray &query) {
        switch (query.size() > 4 ? quint8(query.at(4)) : 0) {
        case CommandBuilder::ModelQuery: return modelReply;
        case CommandBuilder::RouteQuery: return QByteArray(14, '\0');
        case CommandBuilder::ExtraQuery: return QByteArray(24, '\0');
        default: return QByteArray();
        }
    });
    // The status only fills the model group: nothing but the three queries goes out.
    QCOMPARE(trafficOf(peer, [&adapter] { adapter.readStatus(); }).toHex(' '), statusQueries().toHex(' '));
    peer.setResponder(nullptr);

    QTEST(combo("Row")->currentText(), "rows");
    QTEST(combo("Column")->currentText(), "columns");
    QTEST(field("Row Gap")->text(), "rowGap");
    QTEST(field("Column Gap")->text(), "columnGap");
    // The reply's turn mask is the device's word: no display is turned.
    QVERIFY2(marked().contains("No Turn=reported"), qPrintable(marked().join(", ")));
}

// The device may come back fresh after its link went down: nothing this panel sent stands for
// its state any more, so no button stays marked.
void tst_spliceframe::aLostLinkTakesTheMarksAway()
{
    protocoladapter::getInstance().setAutoReconnect(false);
    QVERIFY(protocoladapter::getInstance().isNetConnected());
    QVERIFY(!trafficOf(peer, [this] { clickButton(button("UA2")); }).isEmpty());
    QVERIFY(marked().contains("UA2=assumed"));
    peer.dropClient();
    QTRY_VERIFY(!protocoladapter::getInstance().isNetConnected());
    QCOMPARE(marked(), QStringList());
    QCOMPARE(button("UA2")->toolTip(), QString());
}

QTEST_MAIN(tst_spliceframe)
#include "tst_spliceframe.moc"
