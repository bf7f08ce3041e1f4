// The debug console driven by clicks and typing, with the adapter linked to a loopback peer; the
// splice and switcher panels sit beside it as in the main window. Received bytes, unsent commands
// and notices are emitted as the adapter's signals. The adapter is one per process: the cases run
// in the order declared, the first before the link is up.
#include "ModalDialog.h"
#include "ModalQuestion.h"
#include "PeerTraffic.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "WidgetFinder.h"
#include "panels/CDebugerFrame.h"
#include "panels/CSwitcherFrame.h"
#include "panels/OperatorNotice.h"
#include "panels/TrafficLog.h"
#include "panels/spliceframe.h"
#include "protocol/protocoladapter.h"
#include "settings/SettingsSnapshot.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QKeySequence>
#include <QSignalSpy>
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

// Builds a window with the splice panel, the switcher panel and the debug console in one column,
// then drives the console's entry, Hex box and Send button and reads back its two read-only logs,
// text on the left and hex on the right. The helpers below split a log line into stamp, direction
// mark, link and payload, so checks compare parts rather than whole lines. Bytes on the wire come
// from the loopback peer through trafficOf around each action. The first row of
// sendsWhatIsTypedAndLogsIt opens the link that every later case checking isNetConnected reuses.
const QString SentMark = QStringLiteral("\u2192");
// With SentMark above, these are the marks the console writes after a stamp: received traffic, a
// command the adapter did not send, and notices including refusals.
const QString ReceivedMark = QStringLiteral("\u2190");
const QString NotSentMark = QStringLiteral("\u2717");
const QString NoticeMark = QStringLiteral("\u2022");

// One parsed log line; a line that does not match the pattern keeps its whole text in payload and
// leaves the other fields empty.
struct LogLine
{
    QString time;
    QString mark;
    QString payload;
    QString link; // the link a traffic line names
};

// The last count lines of a log, split into the "hh:mm:ss:zzz" stamp, the direction mark and what
// follows it.
QList<LogLine> lastLines(const QTextEdit *log, int count)
{
    // The bracketed link is optional, so notice lines without one still parse; static, so the
    // pattern is built once.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d) (\\S) (?:\\[([^\\]]+)\\] )?(.*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    QList<LogLine> lines;
    // Walks back from the last block and prepends, so the result is oldest first; for example
    // "12:00:00:000 → [Network] HWC" gives time 12:00:00:000, mark →, link Network and payload
    // HWC.
    for (QTextBlock b = log->document()->lastBlock(); b.isValid() && lines.size() < count; b = b.previous()) {
        const QRegularExpressionMatch m = pattern.match(b.text());
        lines.prepend(m.hasMatch() ? LogLine{m.captured(1), m.captured(2), m.captured(4), m.captured(3)}
                                   : LogLine{QString(), QString(), b.text(), QString()});
    }
    return lines;
}

int linesMarked(const QTextEdit *log, const QString &mark)
{
    int count = 0;
    // Parses every block, so the count covers the whole log and not just its tail.
    for (const LogLine &line : lastLines(log, log->document()->blockCount()))
        count += line.mark == mark ? 1 : 0;
    return count;
}

int lineCount(const QTextEdit *log)
{
    // An empty document still has one block, so without this check an empty log would count as one
    // line.
    return log->document()->isEmpty() ? 0 : log->document()->blockCount();
}

QString spacedHex(const QByteArray &bytes)
{
    // Upper-case pairs joined by single blanks: bytes 0x41 0x0A give "41 0A".
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString latin1(const QByteArray &bytes)
{
    // The explicit size keeps zero bytes, one character each.
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

QByteArray everyByte()
{
    // The 256 byte values 0x00 to 0xFF in ascending order.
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
    void longEntryIsRefusedNotCut_data();
    void longEntryIsRefusedNotCut();
    void hexToggleNeverCuts_data();
    void hexToggleNeverCuts();
    void enterSendsAndTheTooltipSaysSo();
    void receivedUnsentAndNoticesAreMarked_data();
    void receivedUnsentAndNoticesAreMarked();
    void theDisplayStaysBounded();
    void everyLineGoesToTheDaysLogFile();
    void saveWritesTheLinesShown();
    void aSaveThatFailsIsSaid();

private:
    void setHex(bool on);
    void type(const QString &text);
    QByteArray sendTraffic();

    // Holds the daily log file read in everyLineGoesToTheDaysLogFile and the files the save cases
    // write.
    ScratchDir dir;
    // Loopback peer the adapter connects to; trafficOf reads what it receives.
    TcpPeer peer;
    // Built once in initTestCase and kept for all cases, so the logs grow from one case to the
    // next.
    std::unique_ptr<QWidget> window;
    // This and the widgets below are found inside the window, which owns them.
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

    // Looked up by object name to confirm the layout kept the console inside the window.
    console = window->findChild<CDebugerFrame *>(QStringLiteral("debugWidget"));
    QVERIFY(console);
    QList<QTextEdit *> logs = console->findChildren<QTextEdit *>();
    QCOMPARE(logs.size(), 2);
    // The two logs are told apart by position only: sorted by x, the left one is the text log.
    std::sort(logs.begin(), logs.end(), [](QTextEdit *a, QTextEdit *b) { return a->x() < b->x(); });
    textLog = logs.at(0); // on the left
    hexLog = logs.at(1);
    QVERIFY(textLog->isReadOnly() && hexLog->isReadOnly());
    // Found by their visible text.
    hexBox = buttonWithText<QCheckBox>(console, "Hex");
    sendButton = buttonWithText<QPushButton>(console, "send");
    entry = console->findChild<QLineEdit *>();
    QVERIFY(hexBox && sendButton && entry);
    // Later cases rely on the console starting in text mode.
    QVERIFY(!hexBox->isChecked());
}

void tst_CDebugerFrame::cleanupTestCase()
{
    // Destroying the window takes the panels and their widgets with it.
    window.reset();
}

void tst_CDebugerFrame::init()
{
    // Each case starts at matrix id 1; two rows of sendsWhatIsTypedAndLogsIt switch it to 0 for
    // their send.
    protocoladapter::getInstance().setMatrixId(1);
    entry->clear();
}

// Toggling with an empty entry converts nothing.
void tst_CDebugerFrame::setHex(bool on)
{
    entry->clear();
    // Clicks only when the state differs, so calling with the current mode changes nothing.
    if (hexBox->isChecked() != on)
        clickButton(hexBox);
    QCOMPARE(hexBox->isChecked(), on);
    QCOMPARE(entry->text(), QString());
}

void tst_CDebugerFrame::type(const QString &text)
{
    entry->clear();
    // Typed key by key; the compare catches any character the entry did not take.
    QTest::keyClicks(entry, text);
    QCOMPARE(entry->text(), text);
}

QByteArray tst_CDebugerFrame::sendTraffic()
{
    // Returns the bytes the peer received while Send was clicked.
    return trafficOf(peer, [this] { clickButton(sendButton); });
}

void tst_CDebugerFrame::sendsAndLogsNothingWithoutALink()
{
    QVERIFY(!protocoladapter::getInstance().isConnected());
    // Both modes are tried, typing AB as text and as its hex 41 42.
    for (bool hex : {false, true}) {
        setHex(hex);
        type(hex ? "41 42" : "AB");
        clickButton(sendButton);
    }
    // Nothing is shown as sent (an adapter that says why a command was not sent may add such lines).
    QCOMPARE(linesMarked(textLog, SentMark), 0);
    QCOMPARE(linesMarked(hexLog, SentMark), 0);
    // The peer never saw a connection, so the clicks did not open one either.
    QVERIFY(!peer.hasClient());
}

void tst_CDebugerFrame::sendsWhatIsTypedAndLogsIt_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("wire");

    // The 128 bytes 0x80 to 0xFF with a zero inserted at index 64 and one appended: 130 bytes,
    // with zeros inside and at the end.
    QByteArray high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high.append(char(b));
    high.insert(64, '\0');
    high.append('\0');

    QTest::newRow("text") << false << 1 << "ABC" << QByteArray("ABC");
    QTest::newRow("markup shows as typed") << false << 1 << "<b>x</b> &amp;" << QByteArray("<b>x</b> &amp;");
    QTest::newRow("text under the id rules") << false << 0 << "0D1V2." << QByteArray("1V2.");
    // Runs of blanks are skipped and the unreadable pair zz is dropped, leaving 41 42.
    QTest::newRow("hex with blanks and a bad part") << true << 1 << "  41   zz 42 " << QByteArray("AB");
    // Of 1ff only the low byte FF goes out.
    QTest::newRow("hex keeps the low byte") << true << 1 << "1ff" << QByteArray("\xFF");
    QTest::newRow("binary frame") << true << 1 << "C5 3A 03 12 00 00 14"
                                  << QByteArray::fromHex("C5 3A 03 12 00 00 14");
    QTest::newRow("bytes 80 to FF with zeros") << true << 1 << spacedHex(high) << high;
    QTest::newRow("hex under the id rules") << true << 0 << "30 44 C5 44 00" << QByteArray("\xC5\x00", 2);
    // Nothing readable sends no bytes at all.
    QTest::newRow("nothing readable") << true << 1 << "zz" << QByteArray();
}

void tst_CDebugerFrame::sendsWhatIsTypedAndLogsIt()
{
    QFETCH(bool, hex);
    QFETCH(int, id);
    QFETCH(QString, typed);
    QFETCH(QByteArray, wire);
    protocoladapter &adapter = protocoladapter::getInstance();
    // The first row connects; later rows and later cases reuse that link.
    QVERIFY(adapter.isNetConnected() || adapter.connectNet("127.0.0.1", QString::number(peer.port())));
    setHex(hex);
    type(typed);
    // Set after typing, so the id in force at the moment of sending decides what goes out.
    protocoladapter::getInstance().setMatrixId(id);
    const int linesBefore = lineCount(textLog);
    // Clock readings taken around the send bound the stamp of the logged line.
    const QTime before = QTime::currentTime();

    // Compared as spaced hex, so a failure shows readable bytes.
    QCOMPARE(sendTraffic().toHex(' '), wire.toHex(' '));
    const QTime after = QTime::currentTime();
    QCOMPARE(entry->text(), typed); // the entry keeps its text

    // The command and the marker behind it: one line each in both logs.
    QCOMPARE(lineCount(textLog), linesBefore + 2);
    QCOMPARE(lineCount(hexLog), linesBefore + 2);
    // Of the last two lines the first is the command and the second the marker behind it.
    const LogLine text = lastLines(textLog, 2).first();
    const LogLine bytes = lastLines(hexLog, 2).first();
    // Typed hex is shown as hex in both logs, never as the glyphs of its bytes.
    QCOMPARE(text.payload, hex ? spacedHex(wire) : latin1(wire));
    QCOMPARE(bytes.payload, spacedHex(wire));
    QCOMPARE(text.mark, SentMark);
    QCOMPARE(bytes.mark, SentMark);
    // Both logs stamp the command with the same time.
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
    // Blanks and zz are dropped and 1FF keeps FF, so the text form is A, FF and a newline;
    // toggling back gives the tidied "41 FF 0A", not the string typed.
    QTest::newRow("hex to text") << true << " 41  zz 1FF 0a" << latin1("A\xFF\n") << "41 FF 0A";
}

void tst_CDebugerFrame::hexToggleConvertsTheEntry()
{
    QFETCH(bool, startHex);
    QFETCH(QString, typed);
    setHex(startHex);
    type(typed);
    // Each click converts the entry's current text in place.
    clickButton(hexBox);
    QCOMPARE(hexBox->isChecked(), !startHex);
    QTEST(entry->text(), "toggled");
    clickButton(hexBox);
    QTEST(entry->text(), "back");
}

void tst_CDebugerFrame::hexToggleRoundTripsAnyBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // All 256 values in descending order.
    QByteArray reversed = everyByte();
    std::reverse(reversed.begin(), reversed.end());
    // Every value twice, 512 bytes, in an order fixed by the seed so a failing run repeats.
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
    // Needs the link opened by sendsWhatIsTypedAndLogsIt.
    QVERIFY(protocoladapter::getInstance().isNetConnected());
    setHex(true);
    type(spacedHex(bytes));
    clickButton(hexBox);
    // In text mode each byte is one character, zeros and bytes above 7F included, read back as
    // Latin-1.
    QCOMPARE(entry->text().size(), bytes.size());
    QCOMPARE(entry->text().toLatin1(), bytes);
    clickButton(hexBox);
    QCOMPARE(entry->text(), spacedHex(bytes));
    // Sent from hex mode, the bytes must reach the peer unchanged.
    QCOMPARE(sendTraffic().toHex(' '), bytes.toHex(' '));
}

void tst_CDebugerFrame::framesOfOtherPanelsAppearInBothLogs()
{
    QVERIFY(protocoladapter::getInstance().isNetConnected());
    auto *splice = window->findChild<spliceframe *>(QStringLiteral("spliceWidget"));
    auto *switcher = window->findChild<CSwitcherFrame *>(QStringLiteral("switchWidget"));
    QVERIFY(splice && switcher);

    // The two frames the HDMI2 click puts on the wire, in order.
    const QStringList spliceFrames{"C5 3A 03 10 00 00 12", "C5 3A 03 10 01 03 16"};
    QCOMPARE(trafficOf(peer, [splice] { clickButton(buttonWithText(splice, "HDMI2")); }).toHex(' ').toUpper(),
             spliceFrames.join(' ').toLatin1());
    const QStringList switchFrames{"C5 3A 03 12 00 00 14", "C5 3A 0A 12 01 10 32 00 00 00 00 00 00 5E"};
    // The link's routes were never read: the switcher asks before its first route, and is told to send.
    const auto oneByOne = [switcher] {
        // ModalQuestion answers the question with its Send button while the click runs.
        ModalQuestion::during("Send", [switcher] { clickButton(buttonWithText(switcher, "One By One")); });
    };
    QCOMPARE(trafficOf(peer, oneByOne).toHex(' ').toUpper(), switchFrames.join(' ').toLatin1());

    // Each frame, then the marker: the text log shows the frames as spaced hex, the hex log the
    // frame's own bytes as they went on the wire; both name the link.
    const QList<LogLine> texts = lastLines(textLog, 6);
    const QList<LogLine> hexes = lastLines(hexLog, 6);
    const QStringList frames{spliceFrames.at(0), spliceFrames.at(1), switchFrames.at(0), switchFrames.at(1)};
    // Of the last six lines, the splice frames sit at 0 and 1 with their click's marker at 2, and
    // the switcher frames at 3 and 4 with its marker at 5; at lists the frame positions.
    const QList<int> at{0, 1, 3, 4};
    for (int i = 0; i < frames.size(); ++i) {
        QCOMPARE(texts.at(at.at(i)).payload, frames.at(i));
        QCOMPARE(hexes.at(at.at(i)).payload, frames.at(i));
        // Frames from the other panels name the link as Network.
        QCOMPARE(texts.at(at.at(i)).link, QString("Network"));
        QCOMPARE(hexes.at(at.at(i)).link, QString("Network"));
        QVERIFY(!texts.at(at.at(i)).time.isEmpty());
    }
}

void tst_CDebugerFrame::longEntryIsRefusedNotCut_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("sent");
    // MaxCommandBytes is the longest command sent whole; one byte more is refused.
    QTest::newRow("text, the longest") << false << CDebugerFrame::MaxCommandBytes << true;
    QTest::newRow("text, one byte more") << false << CDebugerFrame::MaxCommandBytes + 1 << false;
    QTest::newRow("text, 32767") << false << 32767 << false;
    QTest::newRow("hex, the longest") << true << CDebugerFrame::MaxCommandBytes << true;
    QTest::newRow("hex, one byte more") << true << CDebugerFrame::MaxCommandBytes + 1 << false;
}

// A command too long for one is refused whole, with a word why; the entry keeps all of it.
void tst_CDebugerFrame::longEntryIsRefusedNotCut()
{
    QFETCH(bool, hex);
    QFETCH(int, bytes);
    QFETCH(bool, sent);
    QVERIFY(protocoladapter::getInstance().isNetConnected());
    setHex(hex);
    // A run of A bytes; in hex mode the entry holds the spaced form, about three characters per
    // byte.
    const QByteArray command(bytes, 'A');
    const QString typed = hex ? spacedHex(command) : latin1(command);
    // setText puts the whole string in at once, and the compare shows the entry itself cut
    // nothing.
    entry->setText(typed);
    QCOMPARE(entry->text(), typed);
    QSignalSpy refusals(&OperatorNotice::instance(), &OperatorNotice::refused);

    const QByteArray wire = sendTraffic();

    // A refused command sends no byte at all rather than a shortened part.
    QCOMPARE(wire.size(), sent ? bytes : 0);
    QCOMPARE(wire, sent ? command : QByteArray());
    QCOMPARE(refusals.size(), sent ? 0 : 1);
    if (!sent) {
        const QString why = refusals.at(0).at(0).toString();
        // The reason must name both the length tried and the limit.
        QVERIFY2(why.contains(QString::number(bytes)) && why.contains(QString::number(CDebugerFrame::MaxCommandBytes)),
                 qPrintable(why));
        // The console shows the refusal as a notice.
        const LogLine shown = lastLines(textLog, 2).first();
        QCOMPARE(shown.mark, NoticeMark);
        QCOMPARE(shown.payload, why);
    }
    QCOMPARE(entry->text(), typed);
}

void tst_CDebugerFrame::hexToggleNeverCuts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("one") << QByteArray("A");
    QTest::newRow("the longest command") << QByteArray(CDebugerFrame::MaxCommandBytes, 'A');
    QTest::newRow("32767 (the old limit)") << QByteArray(32767, 'A');
    // 256 values repeated 128 times: 32768 bytes covering every value.
    QTest::newRow("every byte, 128 times") << everyByte().repeated(128);
}

// Hex on and off again gives back every character, however long the entry.
void tst_CDebugerFrame::hexToggleNeverCuts()
{
    QFETCH(QByteArray, text);
    setHex(false);
    entry->setText(latin1(text));
    QCOMPARE(entry->text().size(), text.size());
    clickButton(hexBox);
    QVERIFY(hexBox->isChecked());
    // n bytes give n two-digit pairs with n-1 blanks between, 3n-1 characters: "A" gives "41",
    // length 2, and three bytes give 8.
    QCOMPARE(entry->text().size(), 3 * text.size() - 1);
    QCOMPARE(entry->text(), spacedHex(text));
    clickButton(hexBox);
    QVERIFY(!hexBox->isChecked());
    QCOMPARE(entry->text(), latin1(text));
}

void tst_CDebugerFrame::enterSendsAndTheTooltipSaysSo()
{
    QVERIFY(protocoladapter::getInstance().isNetConnected());
    setHex(false);
    type("HWC");
    // Return sends in text mode.
    QCOMPARE(trafficOf(peer, [this] { QTest::keyClick(entry, Qt::Key_Return); }), QByteArray("HWC"));
    setHex(true);
    type("C5 3A");
    // Enter, the keypad key, sends in hex mode too; C5 3A goes out as two bytes.
    QCOMPARE(trafficOf(peer, [this] { QTest::keyClick(entry, Qt::Key_Enter); }), QByteArray("\xC5\x3A"));
    // The tooltips must name the key in the platform's own wording.
    const QString shortcut = QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText);
    QVERIFY2(sendButton->toolTip().contains(shortcut), qPrintable(sendButton->toolTip()));
    QVERIFY2(entry->toolTip().contains(shortcut), qPrintable(entry->toolTip()));
}

void tst_CDebugerFrame::receivedUnsentAndNoticesAreMarked_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");
    // A binary frame: the text log shows it as spaced hex, like the hex log.
    const QByteArray frame = QByteArray::fromHex("C53A0C138100");
    QTest::newRow("received text") << 0 << QByteArray("HNW1,2,3,4,5") << ReceivedMark << "HNW1,2,3,4,5"
                                   << spacedHex("HNW1,2,3,4,5");
    QTest::newRow("received frame") << 0 << frame << ReceivedMark << spacedHex(frame) << spacedHex(frame);
    // A not-sent line reads the same in both logs: the command and the reason given to sendFailed.
    QTest::newRow("not sent") << 1 << QByteArray("HWC") << NotSentMark << "not sent: HWC (the link is down)"
                              << "not sent: HWC (the link is down)";
    QTest::newRow("link notice") << 2 << QByteArray("stale bytes dropped") << NoticeMark << "stale bytes dropped"
                                 << "stale bytes dropped";
    QTest::newRow("refusal") << 3 << QByteArray("No output is ticked") << NoticeMark << "No output is ticked"
                             << "No output is ticked";
}

void tst_CDebugerFrame::receivedUnsentAndNoticesAreMarked()
{
    QFETCH(int, source);
    QFETCH(QByteArray, bytes);
    protocoladapter &adapter = protocoladapter::getInstance();
    const int before = lineCount(textLog);
    // source picks the signal: 0 received data, 1 a failed send, 2 a link notice, anything else a
    // refusal through OperatorNotice.
    switch (source) {
    case 0: emit adapter.dataReceived(bytes); break;
    case 1: emit adapter.sendFailed(QString::fromLatin1(bytes), "the link is down"); break;
    case 2: emit adapter.linkNotice(QString::fromLatin1(bytes)); break;
    default: OperatorNotice::instance().refuse(QString::fromLatin1(bytes)); break;
    }
    // Each source adds exactly one line to each log, a refusal included.
    QCOMPARE(lineCount(textLog), before + 1);
    QCOMPARE(lineCount(hexLog), before + 1);
    const LogLine text = lastLines(textLog, 1).first();
    const LogLine hex = lastLines(hexLog, 1).first();
    QTEST(text.mark, "mark");
    QTEST(hex.mark, "mark");
    QTEST(text.payload, "text");
    QTEST(hex.payload, "hex");
    QCOMPARE(hex.time, text.time);
}

// A device that floods leaves the newest MaxLines lines in view, and no more.
void tst_CDebugerFrame::theDisplayStaysBounded()
{
    protocoladapter &adapter = protocoladapter::getInstance();
    // 500 more lines than the limit, so the oldest 500 must be dropped.
    const int flood = CDebugerFrame::MaxLines + 500;
    for (int i = 0; i < flood; ++i)
        emit adapter.dataReceived(QByteArray::number(i));
    // Both views and the console's own line list stop at MaxLines.
    QCOMPARE(lineCount(textLog), CDebugerFrame::MaxLines);
    QCOMPARE(lineCount(hexLog), CDebugerFrame::MaxLines);
    QCOMPARE(console->lines().size(), CDebugerFrame::MaxLines);
    // The newest line, flood - 1, sits at the bottom.
    QCOMPARE(lastLines(textLog, 1).first().payload, QString::number(flood - 1));
    // The first kept line of the list matches the top of the text log, so list and view drop the
    // same oldest lines.
    QCOMPARE(console->lines().constFirst().textForm(), textLog->document()->firstBlock().text());
    QCOMPARE(console->lines().constLast().hexForm(), hexLog->document()->lastBlock().text());
}

void tst_CDebugerFrame::everyLineGoesToTheDaysLogFile()
{
    QVERIFY(protocoladapter::getInstance().isNetConnected());
    setHex(false);
    // A distinct text makes this line easy to tell from earlier ones.
    type("HWR-log-check");
    sendTraffic();
    emit protocoladapter::getInstance().dataReceived("reply-log-check");
    // The file is named after the date of the newest line's stamp, so a run across midnight still
    // reads the file that line went to.
    const QString day = console->lines().constLast().time().date().toString("yyyy-MM-dd");
    const QString log = QString::fromUtf8(dir.read(QStringLiteral("logs/traffic-%1.log").arg(day)));
    const QStringList fileLines = log.split('\n', Qt::SkipEmptyParts);
    // The file holds at least what the console shows, and may hold more, such as lines the display
    // dropped.
    QVERIFY(fileLines.size() >= console->lines().size());
    QStringList tail;
    // The last three console lines are the sent command, its marker and the received reply.
    for (const ConsoleLine &line : console->lines().mid(console->lines().size() - 3))
        tail << line.fileForm();
    QCOMPARE(fileLines.mid(fileLines.size() - 3), tail);
    QVERIFY2(tail.at(0).endsWith(SentMark + " [Network] HWR-log-check"), qPrintable(tail.at(0)));
    // A received line in the file carries its text form, a bar, then its hex form.
    QVERIFY(tail.at(2).endsWith(ReceivedMark + " [Network] reply-log-check | " + spacedHex("reply-log-check")));
}

void tst_CDebugerFrame::saveWritesTheLinesShown()
{
    // The button's text ends in a single ellipsis character, not three dots.
    QPushButton *save = buttonWithText<QPushButton>(console, QString::fromUtf8("Save\u2026"));
    QVERIFY(save);
    const QString path = dir.filePath("saved-console.txt");
    QStringList expected;
    // Taken before the click; the notice about the save comes after the file is written, so it is
    // not in the file.
    for (const ConsoleLine &line : console->lines())
        expected << line.fileForm();
    // onNextModal handles the dialog the click opens: it must be a save dialog, and it is accepted
    // with path chosen.
    onNextModal([path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
    });
    clickButton(save);
    // One line per console line, each ended by a newline.
    QCOMPARE(QString::fromUtf8(dir.read("saved-console.txt")), expected.join('\n') + '\n');
    // The console says where it went.
    const LogLine said = lastLines(textLog, 1).first();
    QCOMPARE(said.mark, NoticeMark);
    QVERIFY2(said.payload.contains(path), qPrintable(said.payload));
}

void tst_CDebugerFrame::aSaveThatFailsIsSaid()
{
    // The folder does not exist in the scratch directory, so writing there fails.
    const QString path = dir.filePath("no-such-folder/console.txt");
    QSignalSpy refusals(&OperatorNotice::instance(), &OperatorNotice::refused);
    onNextModal([path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->done(QDialog::Accepted);
    });
    clickButton(buttonWithText<QPushButton>(console, QString::fromUtf8("Save\u2026")));
    // A failed save leaves no file behind.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(refusals.size(), 1);
    // The refusal names the path that could not be written.
    QVERIFY2(refusals.at(0).at(0).toString().contains(path), qPrintable(refusals.at(0).at(0).toString()));
}

QTEST_MAIN(tst_CDebugerFrame)
#include "tst_CDebugerFrame.moc"
