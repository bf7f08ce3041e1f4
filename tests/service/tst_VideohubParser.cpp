// The Videohub request parser: what a client's bytes give, however the network cut them.
#include "VideohubRequestText.h"
#include "service/ServiceLimits.h"
#include "service/VideohubParser.h"

#include <QtTest>

namespace {

// Every way the same bytes may arrive: at once, one byte a read, or cut at each place in two.
QList<QList<QByteArray>> cuts(const QByteArray &bytes)
{
    // The whole input as one read comes first. For n bytes there are n+1 ways: that one, the
    // one-byte split, and n−1 two-part cuts. An empty input gives two ways, one empty read and no
    // reads.
    QList<QList<QByteArray>> ways{{bytes}};
    QList<QByteArray> single;
    for (char c : bytes)
        single.append(QByteArray(1, c));
    ways.append(single);
    // at runs from 1 to size−1, so neither part of a cut is ever empty.
    for (int at = 1; at < bytes.size(); ++at)
        ways.append({bytes.left(at), bytes.mid(at)});
    return ways;
}

QString parsed(const QList<QByteArray> &reads)
{
    // A fresh parser for each way, so what one way of cutting left half-parsed cannot reach the
    // next.
    VideohubParser parser;
    QList<VideohubRequest> requests;
    for (const QByteArray &read : reads)
        requests += parser.feed(read);
    return videohubRequestsText(requests);
}

QByteArray routeLines(int count)
{
    // Outputs cycle 0–15 and inputs 0–4, so every item is in range and only the number of lines
    // can make the block fail. The blank line at the end closes it.
    QByteArray block = "VIDEO OUTPUT ROUTING:\n";
    for (int i = 0; i < count; ++i)
        block += QByteArray::number(i % 16) + ' ' + QByteArray::number(i % 5) + '\n';
    return block + '\n';
}

} // namespace

class tst_VideohubParser : public QObject
{
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void longLines_data();
    void longLines();
    void blockLineLimit();
};

void tst_VideohubParser::requests_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("route") << QByteArray("VIDEO OUTPUT ROUTING:\n7 2\n\n") << "ROUTE 7>2";
    QTest::newRow("route, CRLF") << QByteArray("VIDEO OUTPUT ROUTING:\r\n7 2\r\n\r\n") << "ROUTE 7>2";
    // Output 0 is routed twice, and only its last input, 3, is reported.
    QTest::newRow("several routes, last per output wins")
        << QByteArray("VIDEO OUTPUT ROUTING:\n0 1\n15 4\n0 3\n\n") << "ROUTE 0>3,15>4";
    QTest::newRow("two blocks in one read")
        << QByteArray("VIDEO OUTPUT ROUTING:\n1 1\n\nPING:\n\n") << "ROUTE 1>1; PING";
    // Without the closing blank line the block stays open, so nothing is given yet.
    QTest::newRow("not finished yet") << QByteArray("VIDEO OUTPUT ROUTING:\n1 1\n") << "";
    QTest::newRow("blank lines between blocks") << QByteArray("\n\n\r\nPING:\n\n\n") << "PING";
    QTest::newRow("unknown block skipped whole")
        << QByteArray("SERIAL PORT ROUTING:\n0 1\n\nPING:\n\n") << "PING";
    QTest::newRow("unknown block that looks like a route")
        << QByteArray("MONITORING OUTPUT ROUTING:\n99 99\n\n") << "";
    QTest::newRow("stray lines between blocks") << QByteArray("hello\n7 2\nACK\nPING:\n\n") << "PING";
    QTest::newRow("lower case header is not a header") << QByteArray("ping:\n\n") << "";
    QTest::newRow("dump: output labels") << QByteArray("OUTPUT LABELS:\n\n") << "DUMP OUTPUT LABELS:";
    QTest::newRow("dump: routing, CRLF") << QByteArray("VIDEO OUTPUT ROUTING:\r\n\r\n") << "DUMP VIDEO OUTPUT ROUTING:";
    QTest::newRow("dump: device") << QByteArray("VIDEOHUB DEVICE:\n\n") << "DUMP VIDEOHUB DEVICE:";
    QTest::newRow("server's own block sent back is ignored")
        << QByteArray("VIDEOHUB DEVICE:\nDevice present: true\n\nPING:\n\n") << "PING";
    QTest::newRow("ping with an item is a ping") << QByteArray("PING:\nhello\n\n") << "PING";
    // Only the first space after the port separates it from the label. A second space and a
    // trailing one stay part of the label.
    QTest::newRow("input labels keep their spaces and UTF-8")
        << QByteArray("INPUT LABELS:\n0 VTR 1\n4  Camera \xe4\xb8\xad \n\n") << QStringLiteral("IN 0=VTR 1|4= Camera \u4e2d ");
    QTest::newRow("label emptied") << QByteArray("OUTPUT LABELS:\n15 \n\n") << "OUT 15=";
    QTest::newRow("locks") << QByteArray("VIDEO OUTPUT LOCKS:\n3 O\n4 U\n5 F\n\n") << "LOCK 3O,4U,5F";

    // Outputs 0–15 and inputs 0–4 are in range, as the rows around this one show.
    QTest::newRow("output out of range") << QByteArray("VIDEO OUTPUT ROUTING:\n16 0\n\n") << "NAK";
    QTest::newRow("input out of range") << QByteArray("VIDEO OUTPUT ROUTING:\n0 5\n\n") << "NAK";
    QTest::newRow("negative port") << QByteArray("VIDEO OUTPUT ROUTING:\n-1 0\n\n") << "NAK";
    QTest::newRow("signed port") << QByteArray("VIDEO OUTPUT ROUTING:\n+1 0\n\n") << "NAK";
    QTest::newRow("route without input") << QByteArray("VIDEO OUTPUT ROUTING:\n7\n\n") << "NAK";
    QTest::newRow("route with text") << QByteArray("VIDEO OUTPUT ROUTING:\n7 two\n\n") << "NAK";
    QTest::newRow("route with three numbers") << QByteArray("VIDEO OUTPUT ROUTING:\n7 2 1\n\n") << "NAK";
    // 4294967297 is 2^32+1. A NAK shows it is refused rather than read as port 1, which would be a
    // valid route.
    QTest::newRow("huge port number") << QByteArray("VIDEO OUTPUT ROUTING:\n4294967297 0\n\n") << "NAK";
    // One bad item refuses the whole block, the good items before and after it too.
    QTest::newRow("one bad item spoils the block")
        << QByteArray("VIDEO OUTPUT ROUTING:\n0 1\n0 9\n1 1\n\n") << "NAK";
    // The bad block's NAK does not stop the parser, and the next block is still routed.
    QTest::newRow("the block after a bad one still counts")
        << QByteArray("VIDEO OUTPUT ROUTING:\nx\n\nVIDEO OUTPUT ROUTING:\n2 2\n\n") << "NAK; ROUTE 2>2";
    QTest::newRow("input label out of range") << QByteArray("INPUT LABELS:\n5 Five\n\n") << "NAK";
    QTest::newRow("label without text") << QByteArray("OUTPUT LABELS:\n3\n\n") << "NAK";
    QTest::newRow("lock L is the server's word") << QByteArray("VIDEO OUTPUT LOCKS:\n3 L\n\n") << "NAK";
    QTest::newRow("lock word too long") << QByteArray("VIDEO OUTPUT LOCKS:\n3 OU\n\n") << "NAK";
}

void tst_VideohubParser::requests()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // Every row must give the same text however cuts() splits its bytes.
    for (const QList<QByteArray> &reads : cuts(bytes))
        QCOMPARE(parsed(reads), expected);
}

void tst_VideohubParser::longLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    const int limit = ServiceLimits::MaxLineLength;
    // atLimit is exactly MaxLineLength bytes: "0 " plus limit−2 letters. pastLimit is one byte
    // longer.
    const QByteArray atLimit = "0 " + QByteArray(limit - 2, 'a');
    const QByteArray pastLimit = atLimit + 'a';

    QTest::newRow("label at the limit") << "OUTPUT LABELS:\n" + atLimit + "\n\n"
                                        << "OUT 0=" + QString(limit - 2, QLatin1Char('a'));
    QTest::newRow("label at the limit, CRLF") << "OUTPUT LABELS:\r\n" + atLimit + "\r\n\r\n"
                                              << "OUT 0=" + QString(limit - 2, QLatin1Char('a'));
    QTest::newRow("label past the limit") << "OUTPUT LABELS:\n" + pastLimit + "\n\n" << "NAK";
    // The oversized line spoils only its own block. The PING after that block is still parsed.
    QTest::newRow("a megabyte in a block") << "OUTPUT LABELS:\n0 " + QByteArray(1 << 20, 'x') + "\n1 b\n\nPING:\n\n"
                                           << "NAK; PING";
    QTest::newRow("a megabyte between blocks") << QByteArray(1 << 20, 'x') + "\nPING:\n\n" << "PING";
    // A header longer than the limit is not taken as one, so its item is skipped like a stray
    // line.
    QTest::newRow("a long header is no header") << QByteArray(limit + 10, 'A') + ":\n0 1\n\nPING:\n\n" << "PING";
}

void tst_VideohubParser::longLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    // Whole, and in reads of a size that cuts the long line in many places.
    QCOMPARE(parsed({bytes}), expected);
    QList<QByteArray> reads;
    // Reads of at most 4093 bytes each, and the last one takes whatever is left.
    for (int at = 0; at < bytes.size(); at += 4093)
        reads.append(bytes.mid(at, 4093));
    QCOMPARE(parsed(reads), expected);
}

void tst_VideohubParser::blockLineLimit()
{
    const int limit = VideohubParser::MaxBlockLines;
    // A block of exactly MaxBlockLines items is accepted.
    QVERIFY(parsed({routeLines(limit)}).startsWith(QLatin1String("ROUTE 0>")));
    // One item more refuses the whole block, and parsing carries on with the PING.
    QCOMPARE(parsed({routeLines(limit + 1) + "PING:\n\n"}), QStringLiteral("NAK; PING"));
}

QTEST_GUILESS_MAIN(tst_VideohubParser)
#include "tst_VideohubParser.moc"
