// The debug console driven by clicks and typing, with the adapter linked to a loopback peer; the
// splice and switcher panels sit beside it as in the main window. The adapter is one per process:
// the cases run in the order declared, the first before the link is up.
#include "ModalQuestion.h"
#include "PeerTraffic.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "WidgetFinder.h"
#include "panels/CDebugerFrame.h"
#include "panels/CSwitcherFrame.h"
#include "panels/spliceframe.h"
#include "protocol/protocoladapter.h"
#include "settings/SettingsSnapshot.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextEdit>
#include <QTime>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

struct LogLine
{
    QString time;
    QString payload;
};

// The last count lines of a log, split into the "hh:mm:ss:zzz" stamp and what follows its blank.
QList<LogLine> lastLines(const QTextEdit *log, int count)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d) (.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    QList<LogLine> lines;
    for (QTextBlock b = log->document()->lastBlock(); b.isValid() && lines.size() < count; b = b.previous()) {
        const QRegularExpressionMatch m = pattern.match(b.text());
        lines.prepend(m.hasMatch() ? LogLine{m.captured(1), m.captured(2)} : LogLine{QString(), b.text()});
    }
    return lines;
}

int lineCount(const QTextEdit *log)
{
    return log->document()->isEmpty() ? 0 : log->document()->blockCount();
}

QString spacedHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString latin1(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

QByteArray everyByte()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

} // namespace

class tst_CDebugerFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void sendsAndLogsNothingWithoutALink();
    void sendsWhatIsTypedAndLogsIt_data();
    void sendsWhatIsTypedAndLogsIt();
    void hexToggleConvertsTheEntry_data();
    void hexToggleConvertsTheEntry();
    void hexToggleRoundTripsAnyBytes_data();
    void hexToggleRoundTripsAnyBytes();
    void framesOfOtherPanelsAppearInBothLogs();

private:
    void setHex(bool on);
    void type(const QString &text);
    QByteArray sendTraffic();

    ScratchDir dir;
    TcpPeer peer;
    std::unique_ptr<QWidget> window;
    CDebugerFrame *console = nullptr;
    QTextEdit *textLog = nullptr;
    QTextEdit *hexLog = nullptr;
    QCheckBox *hexBox = nullptr;
    QLineEdit *entry = nullptr;
    QPushButton *sendButton = nullptr;
};

void tst_CDebugerFrame::initTestCase()
{
    window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(window.get());
    auto *splice = new spliceframe(window.get());
    splice->setObjectName(QStringLiteral("spliceWidget"));
    auto *switcher = new CSwitcherFrame(window.get());
    switcher->setObjectName(QStringLiteral("switchWidget"));
    auto *debug = new CDebugerFrame; // adopted by the layout, as the main window does
    debug->setObjectName(QStringLiteral("debugWidget"));
    column->addWidget(splice);
    column->addWidget(switcher);
    column->addWidget(debug);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    console = window->findChild<CDebugerFrame *>(QStringLiteral("debugWidget"));
    QVERIFY(console);
    QList<QTextEdit *> logs = console->findChildren<QTextEdit *>();
    QCOMPARE(logs.size(), 2);
    std::sort(logs.begin(), logs.end(), [](QTextEdit *a, QTextEdit *b) { return a->x() < b->x(); });
    textLog = logs.at(0); // on the left
    hexLog = logs.at(1);
    QVERIFY(textLog->isReadOnly() && hexLog->isReadOnly());
    hexBox = buttonWithText<QCheckBox>(console, "Hex");
    sendButton = buttonWithText<QPushButton>(console, "send");
    entry = console->findChild<QLineEdit *>();
    QVERIFY(hexBox && sendButton && entry);
    QVERIFY(!hexBox->isChecked());
}

void tst_CDebugerFrame::cleanupTestCase()
{
    window.reset();
}

void tst_CDebugerFrame::init()
{
    settingsSnapshot().id = 1;
    entry->clear();
}

// Toggling with an empty entry converts nothing.
void tst_CDebugerFrame::setHex(bool on)
{
    entry->clear();
    if (hexBox->isChecked() != on)
        clickButton(hexBox);
    QCOMPARE(hexBox->isChecked(), on);
    QCOMPARE(entry->text(), QString());
}

void tst_CDebugerFrame::type(const QString &text)
{
    entry->clear();
    QTest::keyClicks(entry, text);
    QCOMPARE(entry->text(), text);
}

QByteArray tst_CDebugerFrame::sendTraffic()
{
    return trafficOf(peer, [this] { clickButton(sendButton); });
}

void tst_CDebugerFrame::sendsAndLogsNothingWithoutALink()
{
    QVERIFY(!protocoladapter::getInstance().isConnected());
    for (bool hex : {false, true}) {
        setHex(hex);
        type(hex ? "41 42" : "AB");
        clickButton(sendButton);
    }
    QCOMPARE(lineCount(textLog), 0);
    QCOMPARE(lineCount(hexLog), 0);
    QVERIFY(!peer.hasClient());
}

void tst_CDebugerFrame::sendsWhatIsTypedAndLogsIt_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("wire");

    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high.append(char(b));
    high.insert(64, '\0');
    high.append('\0');

    QTest::newRow("text") << false << 1 << "ABC" << QByteArray("ABC");
    QTest::newRow("markup shows as typed") << false << 1 << "<b>x</b> &amp;" << QByteArray("<b>x</b> &amp;");
    QTest::newRow("text under the id rules") << false << 0 << "0D1V2." << QByteArray("1V2.");
    QTest::newRow("hex with blanks and a bad part") << true << 1 << "  41   zz 42 " << QByteArray("AB");
    QTest::newRow("hex keeps the low byte") << true << 1 << "1ff" << QByteArray("\xFF");
    QTest::newRow("binary frame") << true << 1 << "C5 3A 03 12 00 00 14"
                                  << QByteArray::fromHex("C5 3A 03 12 00 00 14");
    QTest::newRow("bytes 80 to FF with zeros") << true << 1 << spacedHex(high) << high;
    QTest::newRow("hex under the id rules") << true << 0 << "30 44 C5 44 00" << QByteArray("\xC5\x00", 2);
    QTest::newRow("nothing readable") << true << 1 << "zz" << QByteArray();
}

void tst_CDebugerFrame::sendsWhatIsTypedAndLogsIt()
{
    QFETCH(bool, hex);
    QFETCH(int, id);
    QFETCH(QString, typed);
    QFETCH(QByteArray, wire);
    protocoladapter &adapter = protocoladapter::getInstance();
    QVERIFY(adapter.isNetConnected() || adapter.connectNet("127.0.0.1", QString::number(peer.port())));
    setHex(hex);
    type(typed);
    settingsSnapshot().id = id;
    const int linesBefore = lineCount(textLog);
    const QTime before = QTime::currentTime();

    QCOMPARE(sendTraffic().toHex(' '), wire.toHex(' '));
    const QTime after = QTime::currentTime();
    QCOMPARE(entry->text(), typed); // the entry keeps its text

    // The command and the marker behind it: one line each in both logs.
    QCOMPARE(lineCount(textLog), linesBefore + 2);
    QCOMPARE(lineCount(hexLog), linesBefore + 2);
    const LogLine text = lastLines(textLog, 2).first();
    const LogLine bytes = lastLines(hexLog, 2).first();
    QCOMPARE(text.payload, latin1(wire));
    QCOMPARE(bytes.payload, spacedHex(wire));
    QCOMPARE(bytes.time, text.time);
    const QTime stamp = QTime::fromString(text.time, "hh:mm:ss:zzz");
    QVERIFY2(stamp.isValid(), qPrintable(text.time));
    if (before <= after) // not across midnight
        QVERIFY2(before <= stamp && stamp <= after, qPrintable(text.time));
}

void tst_CDebugerFrame::hexToggleConvertsTheEntry_data()
{
    QTest::addColumn<bool>("startHex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("toggled");
    QTest::addColumn<QString>("back");

    QTest::newRow("text to hex") << false << "ABC" << "41 42 43" << "ABC";
    QTest::newRow("command") << false << "0D1V2." << "30 44 31 56 32 2E" << "0D1V2.";
    QTest::newRow("empty stays empty") << false << "" << "" << "";
    QTest::newRow("hex to text") << true << " 41  zz 1FF 0a" << latin1("A\xFF\n") << "41 FF 0A";
}

void tst_CDebugerFrame::hexToggleConvertsTheEntry()
{
    QFETCH(bool, startHex);
    QFETCH(QString, typed);
    setHex(startHex);
    type(typed);
    clickButton(hexBox);
    QCOMPARE(hexBox->isChecked(), !startHex);
    QTEST(entry->text(), "toggled");
    clickButton(hexBox);
    QTEST(entry->text(), "back");
}

void tst_CDebugerFrame::hexToggleRoundTripsAnyBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray reversed = everyByte();
    std::reverse(reversed.begin(), reversed.end());
    QByteArray shuffled = everyByte() + everyByte();
    std::shuffle(shuffled.begin(), shuffled.end(), QRandomGenerator(20240611));

    QTest::newRow("00 to FF") << everyByte();
    QTest::newRow("FF to 00") << reversed;
    QTest::newRow("shuffled") << shuffled;
    QTest::newRow("zeros only") << QByteArray(3, '\0');
}

// Hex, off, on again: the same bytes, and they go out exactly.
void tst_CDebugerFrame::hexToggleRoundTripsAnyBytes()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(protocoladapter::getInstance().isNetConnected());
    setHex(true);
    type(spacedHex(bytes));
    clickButton(hexBox);
    QCOMPARE(entry->text().size(), bytes.size());
    QCOMPARE(entry->text().toLatin1(), bytes);
    clickButton(hexBox);
    QCOMPARE(entry->text(), spacedHex(bytes));
    QCOMPARE(sendTraffic().toHex(' '), bytes.toHex(' '));
}

void tst_CDebugerFrame::framesOfOtherPanelsAppearInBothLogs()
{
    QVERIFY(protocoladapter::getInstance().isNetConnected());
    auto *splice = window->findChild<spliceframe *>(QStringLiteral("spliceWidget"));
    auto *switcher = window->findChild<CSwitcherFrame *>(QStringLiteral("switchWidget"));
    QVERIFY(splice && switcher);

    const QStringList spliceFrames{"C5 3A 03 10 00 00 12", "C5 3A 03 10 01 03 16"};
    QCOMPARE(trafficOf(peer, [splice] { clickButton(buttonWithText(splice, "HDMI2")); }).toHex(' ').toUpper(),
             spliceFrames.join(' ').toLatin1());
    const QStringList switchFrames{"C5 3A 03 12 00 00 14", "C5 3A 0A 12 01 10 32 00 00 00 00 00 00 5E"};
    // The link's routes were never read: the switcher asks before its first route, and is told to send.
    const auto oneByOne = [switcher] {
        ModalQuestion::during("Send", [switcher] { clickButton(buttonWithText(switcher, "One By One")); });
    };
    QCOMPARE(trafficOf(peer, oneByOne).toHex(' ').toUpper(), switchFrames.join(' ').toLatin1());

    // Each frame, then the marker: the text log shows the frames as spaced hex, the hex log the
    // hex of those characters.
    const QList<LogLine> texts = lastLines(textLog, 6);
    const QList<LogLine> hexes = lastLines(hexLog, 6);
    const QStringList frames{spliceFrames.at(0), spliceFrames.at(1), switchFrames.at(0), switchFrames.at(1)};
    const QList<int> at{0, 1, 3, 4};
    for (int i = 0; i < frames.size(); ++i) {
        QCOMPARE(texts.at(at.at(i)).payload, frames.at(i));
        QCOMPARE(hexes.at(at.at(i)).payload, spacedHex(frames.at(i).toLatin1()));
        QVERIFY(!texts.at(at.at(i)).time.isEmpty());
    }
}

QTEST_MAIN(tst_CDebugerFrame)
#include "tst_CDebugerFrame.moc"
