// The console's lines as the feed makes them from the adapter's signals and the panels'
// refusals: their direction mark, their text and hex forms and their file form. The adapter's
// signals are emitted directly where it cannot yet produce the event itself; typed hex bytes go
// over a real loopback link.
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "panels/ConsoleFeed.h"
#include "panels/ConsoleLine.h"
#include "panels/LinkText.h"
#include "panels/OperatorNotice.h"
#include "protocol/protocoladapter.h"
#include "settings/SettingsSnapshot.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Names which signal or call produce() uses to make one console line. The data table stores it as
// an int column.
enum Source { Echo, Typed, Received, NotSent, Notice, Refusal, LinkEvent };

// The feed's clock always returns Now, so every line's time is known. Stamp is the form that time
// takes on screen, with milliseconds after a colon. FileStamp is its file form, with the date and
// milliseconds after a dot.
const QDateTime Now(QDate(2026, 12, 13), QTime(9, 5, 7, 42));
const QString Stamp = QStringLiteral("09:05:07:042");
const QString FileStamp = QStringLiteral("2026-12-13 09:05:07.042");

// Uppercase hex pairs separated by spaces, the layout the console uses for bytes. For example,
// bytes 00 FF 7F give "00 FF 7F".
QString hexOf(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

class tst_ConsoleLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lineForms_data();
    void lineForms();
    void aFloodedChunkIsCutAndCounted();

private:
    // Makes exactly one event of the given source from the row's fields. Each source reads only
    // the fields it needs.
    void produce(int source, const QString &text, const QByteArray &bytes, const QString &reason);

    ScratchDir dir;
    TcpPeer peer;
    // No parent, and a clock that returns Now, so the time column of every line can be compared
    // exactly.
    ConsoleFeed feed{nullptr, [] { return Now; }};
};

void tst_ConsoleLine::initTestCase()
{
    // Registered so that QSignalSpy can keep the ConsoleLine argument of lineAdded and
    // value<ConsoleLine>() can read it back.
    qRegisterMetaType<ConsoleLine>();
    protocoladapter::getInstance().setMatrixId(1);
    // Opens a real network link to the local TcpPeer, so typed bytes in the Typed rows have a link
    // to go over.
    QVERIFY(protocoladapter::getInstance().connectNet("127.0.0.1", QString::number(peer.port())));
}

void tst_ConsoleLine::produce(int source, const QString &text, const QByteArray &bytes, const QString &reason)
{
    protocoladapter &adapter = protocoladapter::getInstance();
    switch (source) {
    // Emits sendData the way the adapter echoes a sent command; the feed turns it into an outgoing
    // line.
    case Echo: emit adapter.sendData(text); break;
    // The only source that goes through the feed itself, which sends the bytes over the loopback
    // link opened in initTestCase.
    case Typed: feed.sendTypedBytes(bytes); break;
    case Received: emit adapter.dataReceived(bytes); break;
    case NotSent: emit adapter.sendFailed(text, reason); break;
    case Notice: emit adapter.linkNotice(text); break;
    case Refusal: OperatorNotice::instance().refuse(text); break;
    case LinkEvent: {
        LinkStatus status;
        // A target starting with "/" is taken as a serial device and anything else as a network
        // address. The bytes field picks the state: "lost", "up", or Failed for anything else. For
        // example, "/dev/ttyUSB9" with "failed" gives a serial link that failed to open.
        status.kind = text.startsWith("/") ? LinkKind::Serial : LinkKind::Net;
        status.state = bytes == "lost" ? LinkState::Lost : bytes == "up" ? LinkState::Up : LinkState::Failed;
        status.target = text;
        status.reason = reason;
        emit adapter.linkStateChanged(status);
        break;
    }
    }
}

void tst_ConsoleLine::lineForms_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("textForm");
    QTest::addColumn<QString>("hexForm");
    QTest::addColumn<QString>("fileForm");

    const QByteArray frame = QByteArray::fromHex("C53A03120000 14");
    const QByteArray cardText("HNW127.0.0.1,6800,255.0.0.0,127.0.0.254,AA-BB");
    // Trailing NUL bytes bring the reply to 79 bytes. The row expects them to be dropped from the
    // text form but kept in the hex form.
    const QByteArray padded = cardText + QByteArray(79 - cardText.size(), '\0');
    // The full text of a lost network link: kind, target, "link lost", then the reason.
    const QString lost = "Network 127.0.0.1:6800: link lost: the remote host closed the connection";

    // The mark tells the line's kind: an arrow right for outgoing, an arrow left for received, a
    // cross for not sent, and a bullet for notices.
    QTest::newRow("sent text") << int(Echo) << "HWC" << QByteArray() << "" << "\u2192" << "HWC" << "48 57 43"
                               << "HWC";
    // The hex log shows the frame's own bytes, not the hex of its hex text.
    QTest::newRow("sent frame, as the adapter echoes it")
        << int(Echo) << "C5 3A 03 12 00 00 14" << QByteArray() << "" << "\u2192" << "C5 3A 03 12 00 00 14"
        << "C5 3A 03 12 00 00 14" << "C5 3A 03 12 00 00 14";
    // Typed bytes show as hex in all three forms, whether or not they happen to be printable.
    QTest::newRow("typed hex frame") << int(Typed) << "" << frame << "" << "\u2192" << hexOf(frame) << hexOf(frame)
                                     << hexOf(frame);
    QTest::newRow("typed bytes 00 and FF") << int(Typed) << "" << QByteArray("\x00\xFF\x7F", 3) << "" << "\u2192"
                                           << "00 FF 7F" << "00 FF 7F" << "00 FF 7F";
    // Printable received data gives a file form that carries both the text and the hex, separated
    // by " | ".
    QTest::newRow("received printable, padded") << int(Received) << "" << padded << "" << "\u2190" << QString(cardText)
                                                << hexOf(padded) << QString(cardText) + " | " + hexOf(padded);
    // Carriage return and line feed are shown escaped in the text form, so the line stays on one
    // row.
    QTest::newRow("received line breaks") << int(Received) << "" << QByteArray("OK\r\n") << "" << "\u2190"
                                          << "OK\\r\\n" << "4F 4B 0D 0A" << "OK\\r\\n | 4F 4B 0D 0A";
    // Received bytes that are not printable show as hex only, even in the file form.
    QTest::newRow("received binary") << int(Received) << "" << frame << "" << "\u2190" << hexOf(frame)
                                     << hexOf(frame) << hexOf(frame);
    // Angle brackets are kept literally in the text form rather than being treated as markup.
    QTest::newRow("received markup stays text") << int(Received) << "" << QByteArray("<b>") << "" << "\u2190"
                                                << "<b>" << "3C 62 3E" << "<b> | 3C 62 3E";
    QTest::newRow("not sent") << int(NotSent) << "HWC" << QByteArray() << "no link is open" << "\u2717"
                              << "not sent: HWC (no link is open)" << "not sent: HWC (no link is open)"
                              << "not sent: HWC (no link is open)";
    // With an empty reason the line ends at the command, with no parenthesis after it.
    QTest::newRow("not sent, no reason") << int(NotSent) << "C5 3A 03 12 00 00 14" << QByteArray() << ""
                                         << "\u2717" << "not sent: C5 3A 03 12 00 00 14"
                                         << "not sent: C5 3A 03 12 00 00 14" << "not sent: C5 3A 03 12 00 00 14";
    QTest::newRow("link notice") << int(Notice) << "reply rejected: bad checksum" << QByteArray() << "" << "\u2022"
                                 << "reply rejected: bad checksum" << "reply rejected: bad checksum"
                                 << "reply rejected: bad checksum";
    QTest::newRow("refusal") << int(Refusal) << "No input is ticked" << QByteArray() << "" << "\u2022"
                             << "No input is ticked" << "No input is ticked" << "No input is ticked";
    QTest::newRow("link lost") << int(LinkEvent) << "127.0.0.1:6800" << QByteArray("lost")
                               << "the remote host closed the connection" << "\u2022" << lost << lost << lost;
    QTest::newRow("serial failed to open")
        << int(LinkEvent) << "/dev/ttyUSB9" << QByteArray("failed") << "No such file or directory" << "\u2022"
        << "Serial /dev/ttyUSB9: link failed to open: No such file or directory"
        << "Serial /dev/ttyUSB9: link failed to open: No such file or directory"
        << "Serial /dev/ttyUSB9: link failed to open: No such file or directory";
    // A link that comes up has no reason, so its text ends at the state.
    QTest::newRow("link up") << int(LinkEvent) << "/dev/ttyUSB0" << QByteArray("up") << "" << "\u2022"
                             << "Serial /dev/ttyUSB0: up" << "Serial /dev/ttyUSB0: up" << "Serial /dev/ttyUSB0: up";
}

void tst_ConsoleLine::lineForms()
{
    QFETCH(int, source);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QFETCH(QString, mark);
    QFETCH(QString, textForm);
    QFETCH(QString, hexForm);
    QFETCH(QString, fileForm);

    // The spy is set up before produce(), and exactly one line is expected per event.
    QSignalSpy lines(&feed, &ConsoleFeed::lineAdded);
    produce(source, text, bytes, reason);
    QCOMPARE(lines.size(), 1);
    const ConsoleLine line = lines.at(0).at(0).value<ConsoleLine>();
    QCOMPARE(ConsoleLine::mark(line.direction()), mark);
    QCOMPARE(line.time(), Now);
    // Traffic names the link it went over; notices about a link name it in their text.
    const bool traffic = source == Echo || source == Typed || source == Received || source == NotSent;
    const QString link = traffic
        ? QStringLiteral("[%1] ").arg(LinkText::kindName(protocoladapter::getInstance().commandLink()))
        : QString();
    // All three forms share one layout: stamp, mark, optional link prefix, then the body. For the
    // "sent text" row the text form is Stamp, the arrow, the link prefix and "HWC".
    QCOMPARE(line.textForm(), QStringLiteral("%1 %2 %3%4").arg(Stamp, mark, link, textForm));
    QCOMPARE(line.hexForm(), QStringLiteral("%1 %2 %3%4").arg(Stamp, mark, link, hexForm));
    QCOMPARE(line.fileForm(), QStringLiteral("%1 %2 %3%4").arg(FileStamp, mark, link, fileForm));
}

// However much arrives at once, a line shows MaxShownBytes of it and counts the rest.
void tst_ConsoleLine::aFloodedChunkIsCutAndCounted()
{
    // Three sizes: exactly the limit, which adds no tail; one byte over, which gives " … (1 more
    // bytes)"; and one MiB.
    for (int size : {ConsoleLine::MaxShownBytes, ConsoleLine::MaxShownBytes + 1, 1 << 20}) {
        const QByteArray chunk(size, '\xAA');
        // The line is built directly rather than through the feed, so it has no link prefix.
        const ConsoleLine line = ConsoleLine::received(Now, chunk);
        const QString shown = hexOf(chunk.left(ConsoleLine::MaxShownBytes));
        const int more = size - ConsoleLine::MaxShownBytes;
        const QString tail = more > 0 ? QStringLiteral(" … (%1 more bytes)").arg(more) : QString();
        QCOMPARE(line.hexForm(), QStringLiteral("%1 \u2190 %2%3").arg(Stamp, shown, tail));
        // The 0xAA bytes are not shown as text, so the text form falls back to the same hex as the
        // hex form.
        QCOMPARE(line.textForm(), line.hexForm());
    }
}

QTEST_MAIN(tst_ConsoleLine)
#include "tst_ConsoleLine.moc"
