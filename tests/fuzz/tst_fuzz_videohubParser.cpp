// The Videohub request parser against random and hostile input: valid blocks among junk give
// exactly their requests however the reads are cut; any bytes leave it able to read the next
// block; what it keeps stays bounded.
#include "FuzzInput.h"
#include "VideohubRequestText.h"
#include "service/VideohubParser.h"

#include "settings/DeviceFacts.h"

#include <QFile>
#include <QtTest>

namespace {

const QList<QByteArray> GrammarTokens = {
    "\n", "\r\n", "\n\n", ":", " ", "VIDEO OUTPUT ROUTING:\n", "INPUT LABELS:\n", "OUTPUT LABELS:\n",
    "VIDEO OUTPUT LOCKS:\n", "PING:\n", "0 1\n", "15 4\n", "3 O\n", "16 0\n", "99999999999 1\n"};

// Cuts the bytes into reads of random sizes, from one byte to all of them.
QList<QByteArray> randomReads(FuzzInput &in, const QByteArray &bytes)
{
    QList<QByteArray> reads;
    for (int at = 0; at < bytes.size();) {
        const int size = in.chance(20) ? 1 : in.number(1, qMax(1, bytes.size() / 3));
        reads.append(bytes.mid(at, size));
        at += size;
    }
    return reads;
}

QString parsedText(const QList<QByteArray> &reads)
{
    VideohubParser parser;
    QList<VideohubRequest> requests;
    for (const QByteArray &read : reads)
        requests += parser.feed(read);
    return videohubRequestsText(requests);
}

// A line that is no header and no blank line: random bytes without a line end or a final colon.
QByteArray junkLine(FuzzInput &in)
{
    QByteArray line = in.bytes(in.number(1, 60)).replace('\n', 'x');
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty() || line.endsWith(':'))
        line.append('x');
    return line + '\n';
}

QByteArray ports(int a, int b)
{
    return QByteArray::number(a) + ' ' + QByteArray::number(b);
}

// One valid request block with random items, and the text the parser must give for it.
QByteArray validBlock(FuzzInput &in, QString &expected)
{
    const QByteArray lineEnd = in.chance(30) ? "\r\n" : "\n";
    const int kind = in.number(0, 3);
    const int count = in.number(1, 20);
    VideohubRequest request;
    QByteArray block;
    if (kind == 0) {
        request.kind = VideohubRequest::Kind::Routes;
        block = "VIDEO OUTPUT ROUTING:" + lineEnd;
        for (int i = 0; i < count; ++i) {
            const int output = in.number(0, DeviceFacts::OutputCount - 1), input = in.number(0, DeviceFacts::InputCount - 1);
            request.routes.insert(output, input);
            block += ports(output, input) + lineEnd;
        }
    } else if (kind == 1) {
        request.kind = VideohubRequest::Kind::OutputLabels;
        block = "OUTPUT LABELS:" + lineEnd;
        for (int i = 0; i < count; ++i) {
            const int output = in.number(0, DeviceFacts::OutputCount - 1);
            const QString text = in.text(in.number(0, 30)).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
            // What arrives is the UTF-8 of the text; lone surrogates become replacement marks.
            const QByteArray utf8 = text.toUtf8();
            request.labels.insert(output, QString::fromUtf8(utf8));
            block += QByteArray::number(output) + ' ' + utf8 + lineEnd;
        }
    } else if (kind == 2) {
        request.kind = VideohubRequest::Kind::Locks;
        block = "VIDEO OUTPUT LOCKS:" + lineEnd;
        for (int i = 0; i < count; ++i) {
            const int output = in.number(0, DeviceFacts::OutputCount - 1);
            const char what = "OUF"[in.number(0, 2)];
            request.locks.insert(output, what);
            block += QByteArray::number(output) + ' ' + what + lineEnd;
        }
    } else {
        request.kind = VideohubRequest::Kind::Ping;
        block = "PING:" + lineEnd;
    }
    expected = videohubRequestText(request);
    return block + lineEnd;
}

QByteArray unknownBlock(FuzzInput &in)
{
    QByteArray block = "SOME FUTURE BLOCK " + QByteArray::number(in.number(0, 99)) + ":\n";
    for (int i = in.number(0, 5); i > 0; --i)
        block += junkLine(in);
    return block + '\n';
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

class tst_fuzz_videohubParser : public QObject
{
    Q_OBJECT

private slots:
    void validBlocksAmongJunkGiveTheirRequests();
    void anyBytesLeaveTheNextBlockReadable();
    void tenThousandBlocks();
    void endlessLineKeepsMemoryBounded();
    void nastyBytes_data();
    void nastyBytes();
};

void tst_fuzz_videohubParser::validBlocksAmongJunkGiveTheirRequests()
{
    const int rounds = FuzzInput::rounds(2000);
    for (int r = 0; r < rounds; ++r) {
        FuzzInput in(FuzzInput::baseSeed() + r);
        QByteArray bytes;
        QStringList expected;
        for (int b = in.number(1, 12); b > 0; --b) {
            // Between blocks: nothing, stray lines, blank lines or a block this service does not know.
            const int between = in.number(0, 3);
            if (between == 1)
                bytes += junkLine(in);
            else if (between == 2)
                bytes += in.chance(50) ? "\n" : "\r\n";
            else if (between == 3)
                bytes += unknownBlock(in);
            QString text;
            bytes += validBlock(in, text);
            expected << text;
        }
        QCOMPARE(parsedText(randomReads(in, bytes)), expected.join(QStringLiteral("; ")));
    }
}

void tst_fuzz_videohubParser::anyBytesLeaveTheNextBlockReadable()
{
    const int rounds = FuzzInput::rounds(2000);
    for (int r = 0; r < rounds; ++r) {
        FuzzInput in(FuzzInput::baseSeed() + r);
        QString unused;
        QByteArray bytes = in.chance(50) ? in.bytes(in.size(3000, {1, 2, 100}))
                                         : in.mutated(validBlock(in, unused) + validBlock(in, unused), GrammarTokens);
        // However the reads are cut, the same requests come out.
        const QString whole = parsedText({bytes});
        QCOMPARE(parsedText(randomReads(in, bytes)), whole);
        // A line end and a blank line close whatever was open; the next block is read as sent.
        const QString after = parsedText({bytes + "\n\nPING:\n\n"});
        QVERIFY2(after == QLatin1String("PING") || after.endsWith(QLatin1String("; PING")), qPrintable(after.right(80)));
    }
}

void tst_fuzz_videohubParser::tenThousandBlocks()
{
    FuzzInput in(FuzzInput::baseSeed());
    QByteArray bytes;
    QStringList expected;
    for (int b = 0; b < 10000; ++b) {
        QString text;
        bytes += validBlock(in, text);
        expected << text;
    }
    const QString all = expected.join(QStringLiteral("; "));
    QCOMPARE(parsedText({bytes}), all);
    QCOMPARE(parsedText(randomReads(in, bytes)), all);
}

void tst_fuzz_videohubParser::endlessLineKeepsMemoryBounded()
{
    // 256 MiB without a line end, in network-sized reads: kept, it would show in the resident size.
    const QByteArray read(64 * 1024, 'x');
    VideohubParser parser;
    QVERIFY(parser.feed("OUTPUT LABELS:\n").isEmpty());
    const qint64 before = residentKiB();
    QVERIFY(before > 0);
    for (int i = 0; i < 4096; ++i)
        QVERIFY(parser.feed(read).isEmpty());
    const qint64 grownKiB = residentKiB() - before;
    QVERIFY2(grownKiB < 16 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grownKiB)));
    QCOMPARE(videohubRequestsText(parser.feed("\n0 a\n\nPING:\n\n")), QStringLiteral("NAK; PING"));
}

void tst_fuzz_videohubParser::nastyBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    for (const auto &nasty : FuzzInput::nastyBytes()) {
        QTest::newRow(("alone: " + nasty.first).constData()) << nasty.second;
        QTest::newRow(("as a label: " + nasty.first).constData()) << "OUTPUT LABELS:\n0 " + nasty.second + "\n\n";
        QTest::newRow(("as a header: " + nasty.first).constData()) << nasty.second + ":\n0 1\n\n";
    }
    QTest::newRow("only line ends") << QByteArray(100000, '\n');
    QTest::newRow("only CRs") << QByteArray(100000, '\r');
    QTest::newRow("headers without end") << QByteArray("VIDEO OUTPUT ROUTING:\n").repeated(5000);
}

void tst_fuzz_videohubParser::nastyBytes()
{
    QFETCH(QByteArray, bytes);
    FuzzInput in(FuzzInput::baseSeed());
    const QString whole = parsedText({bytes});
    QCOMPARE(parsedText(randomReads(in, bytes)), whole);
    // Nothing here is a request but a label block, whose text is taken as it came, or refused.
    QVERIFY2(whole.isEmpty() || whole == QLatin1String("NAK") || whole.startsWith(QLatin1String("OUT 0=")),
             qPrintable(whole.left(80)));
    const QString after = parsedText({bytes + "\n\nPING:\n\n"});
    QVERIFY2(after == QLatin1String("PING") || after.endsWith(QLatin1String("; PING")), qPrintable(after.right(80)));
}

QTEST_GUILESS_MAIN(tst_fuzz_videohubParser)
#include "tst_fuzz_videohubParser.moc"
