// The status exchange over a pseudo-terminal with a device that answers each of the three queries
// with random bytes of random length. The adapter reads one block per query, at most 12, 14 and 24
// bytes, and drops what does not fit before the next query: whatever arrives, it must not crash and
// what it takes over must stay in range. Where every reply fits its read and came in time, the
// outcome is exact: a whole model frame (header, length, group, function, checksum; 12 bytes) and
// only that is reported, a whole 14-byte route frame and only that replaces the route table. Any other round may leave bytes on the line; the port is
// closed and reopened after it, so that every round starts from an empty line.
// The adapter is one per process: the rounds follow each other on the one pseudo-terminal.
#include "FuzzInput.h"
#include "PtyPair.h"
#include "ScratchDir.h"
#include "protocol/CommandBuilder.h"
#include "protocol/protocoladapter.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QtTest>

#include <atomic>
#include <mutex>

Q_DECLARE_METATYPE(matrixStatus)

namespace {

constexpr int ModelReadSize = 12;
constexpr int RouteReadSize = 14;
constexpr int ExtraReadSize = 24;
constexpr int MaxReplySize = 40;
const QList<int> FavouredSizes = {11, 12, 13, 14, 23, 24, 25};
constexpr int QuerySize = 7; // C5 3A 03 10 <code> 00 <checksum>

struct Replies
{
    QByteArray model;
    QByteArray route;
    QByteArray extra;

    // Every reply fits its read, so every byte is taken off the link in this round.
    bool fitTheirReads() const
    {
        return model.size() <= ModelReadSize && route.size() <= RouteReadSize && extra.size() <= ExtraReadSize;
    }
    int silentCount() const { return int(model.isEmpty()) + int(route.isEmpty()) + int(extra.isEmpty()); }
};

// Answers every complete query frame that reaches the far end with the planned reply, writing it
// in full before the answer is counted.
class ScriptedDevice
{
public:
    explicit ScriptedDevice(PtyPair &pty) : pty(pty)
    {
        pty.setResponder([this](const QByteArray &chunk) { return answer(chunk); });
    }
    ~ScriptedDevice() { pty.setResponder(nullptr); }

    void plan(const Replies &r)
    {
        std::lock_guard<std::mutex> lock(mutex);
        planned = r;
        pending.clear();
        count = 0;
    }
    // Waits until the device has answered count queries; a poll of its own, since QTRY_ steps
    // in 50 ms and a round takes a few.
    bool waitForAnswers(int expected) const
    {
        QElapsedTimer clock;
        clock.start();
        while (count < expected) {
            if (clock.hasExpired(5000))
                return false;
            QThread::msleep(1);
        }
        return count == expected;
    }

private:
    QByteArray answer(const QByteArray &chunk)
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending += chunk;
        while (pending.size() >= QuerySize) {
            switch (quint8(pending.at(4))) {
            case CommandBuilder::ModelQuery: pty.send(planned.model); break;
            case CommandBuilder::RouteQuery: pty.send(planned.route); break;
            case CommandBuilder::ExtraQuery: pty.send(planned.extra); break;
            default: break;
            }
            pending.remove(0, QuerySize);
            ++count;
        }
        return QByteArray();
    }

    PtyPair &pty;
    std::mutex mutex;
    Replies planned;
    QByteArray pending;
    std::atomic<int> count{0};
};

QByteArray randomReply(FuzzInput &in, quint8 code, int readSize, bool fitRead)
{
    int size = 0;
    do
        size = in.size(MaxReplySize, FavouredSizes);
    while (fitRead && size > readSize);
    if (in.chance(30)) { // shaped like a frame, as a confused device would send
        QByteArray reply = CommandBuilder::frame(CommandBuilder::SpliceGroup, code, in.bytes(qMax(0, size - 6)));
        reply.resize(size);
        return reply;
    }
    return in.bytes(size);
}

quint8 byteAt(const QByteArray &bytes, int i)
{
    return static_cast<quint8>(bytes.at(i));
}

// Whether reply is the device's whole answer to query code: C5 3A, length byte = size - 4, group
// 10, the query's function and the 8-bit sum of the bytes before the last one.
bool isAnswer(const QByteArray &reply, quint8 code, int size)
{
    if (reply.size() != size || byteAt(reply, 0) != 0xC5 || byteAt(reply, 1) != 0x3A)
        return false;
    if (byteAt(reply, 2) != size - 4 || byteAt(reply, 3) != 0x10 || byteAt(reply, 4) != code)
        return false;
    int sum = 0;
    for (int i = 0; i < size - 1; ++i)
        sum += byteAt(reply, i);
    return (sum & 0xFF) == byteAt(reply, size - 1);
}

} // namespace

class tst_fuzz_statusReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void randomReplies();
    void nastyReplies_data();
    void nastyReplies();

private:
    // One status exchange, checked; leaves nothing on the line for the next one.
    void exchange(const Replies &replies);
    void checkRanges(const QSignalSpy &reports);
    void checkExact(const Replies &replies, const QSignalSpy &reports, int maskBefore, const QMap<int, int> &tableBefore);

    ScratchDir dir;
    PtyPair pty;
    ScriptedDevice device{pty};
    int exactRounds = 0;
};

void tst_fuzz_statusReplies::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); // every read logs its bytes
    qRegisterMetaType<matrixStatus>();
    QVERIFY(dir.isValid());
    QVERIFY(pty.isValid());
    QVERIFY(protocoladapter::getInstance().openSerial(pty.slaveName(), QStringLiteral("9600")));
}

void tst_fuzz_statusReplies::exchange(const Replies &replies)
{
    protocoladapter &a = protocoladapter::getInstance();
    const int maskBefore = a.currentTurnMask();
    const QMap<int, int> tableBefore = a.currentRouteTable();
    device.plan(replies);
    QSignalSpy reports(&a, &protocoladapter::onreceive);

    QElapsedTimer clock;
    clock.start();
    a.readStatus();
    // Each silent reply costs one read wait; a longer exchange had a reply arrive after its wait.
    const bool inTime = clock.elapsed() < protocoladapter::SerialReadWaitMs * (replies.silentCount() + 1);
    QVERIFY(device.waitForAnswers(3));

    checkRanges(reports);
    if (QTest::currentTestFailed())
        return;
    if (replies.fitTheirReads() && inTime) {
        ++exactRounds;
        checkExact(replies, reports, maskBefore, tableBefore);
        return;
    }
    // Bytes may be left on the line: every reply has been written, so closing and reopening the
    // port (which flushes it) leaves nothing behind.
    a.closeSerial();
    QVERIFY(a.openSerial(pty.slaveName(), QStringLiteral("9600")));
}

void tst_fuzz_statusReplies::checkRanges(const QSignalSpy &reports)
{
    QVERIFY2(reports.size() <= 1, "one model report per exchange at most");
    for (const QList<QVariant> &args : reports) {
        const matrixStatus s = args.first().value<matrixStatus>();
        QVERIFY(s.row >= 0 && s.row <= 15);
        QVERIFY(s.column >= 0 && s.column <= 15);
        QVERIFY(s.rowGap >= 0 && s.rowGap <= 255);
        QVERIFY(s.columnGap >= 0 && s.columnGap <= 255);
    }
    const protocoladapter &a = protocoladapter::getInstance();
    QVERIFY(a.currentTurnMask() >= 0 && a.currentTurnMask() <= 0xFFFF);
    const QMap<int, int> table = a.currentRouteTable();
    QCOMPARE(table.size(), CommandBuilder::OutputCount);
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        QVERIFY(it.key() >= 0 && it.key() < CommandBuilder::OutputCount);
        QVERIFY(it.value() >= 0 && it.value() <= 15);
    }
}

void tst_fuzz_statusReplies::checkExact(const Replies &replies, const QSignalSpy &reports, int maskBefore,
                                        const QMap<int, int> &tableBefore)
{
    const protocoladapter &a = protocoladapter::getInstance();
    if (isAnswer(replies.model, CommandBuilder::ModelQuery, ModelReadSize)) {
        QCOMPARE(reports.size(), 1);
        const matrixStatus s = reports.first().first().value<matrixStatus>();
        const QByteArray &m = replies.model;
        QCOMPARE(s.row, byteAt(m, 6) & 0x0F);
        QCOMPARE(s.column, byteAt(m, 6) >> 4);
        QCOMPARE(s.columnGap, int(byteAt(m, 7)));
        QCOMPARE(s.rowGap, int(byteAt(m, 8)));
        QCOMPARE(a.currentTurnMask(), byteAt(m, 9) << 8 | byteAt(m, 10));
    } else {
        QCOMPARE(reports.size(), 0);
        QCOMPARE(a.currentTurnMask(), maskBefore);
    }

    QMap<int, int> table = tableBefore;
    if (isAnswer(replies.route, CommandBuilder::RouteQuery, RouteReadSize)) {
        for (int i = 0; i < CommandBuilder::OutputCount / 2; ++i) {
            table[2 * i] = byteAt(replies.route, 5 + i) & 0x0F;
            table[2 * i + 1] = byteAt(replies.route, 5 + i) >> 4;
        }
    }
    QCOMPARE(a.currentRouteTable(), table);
}

void tst_fuzz_statusReplies::randomReplies()
{
    // Each round is three real exchanges with their waits (about 0.1 s): MATRIX_FUZZ_ROUNDS=5000
    // makes a longer hunt.
    const int rounds = FuzzInput::rounds(300);
    exactRounds = 0;
    for (int r = 0; r < rounds; ++r) {
        FuzzInput in(FuzzInput::baseSeed() + r);
        const bool fitReads = in.chance(70); // else any size, most often too long for its read
        const Replies replies{randomReply(in, CommandBuilder::ModelQuery, ModelReadSize, fitReads),
                              randomReply(in, CommandBuilder::RouteQuery, RouteReadSize, fitReads),
                              randomReply(in, CommandBuilder::ExtraQuery, ExtraReadSize, fitReads)};
        exchange(replies);
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d of %d rounds checked exactly", exactRounds, rounds);
    // The exact checks are what catch a wrong decoding; a run that could make none proves little.
    QVERIFY(exactRounds >= rounds / 4);
}

void tst_fuzz_statusReplies::nastyReplies_data()
{
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<QByteArray>("route");
    QTest::addColumn<QByteArray>("extra");
    const auto all = [](int size, char c) { return QByteArray(size, c); };
    QTest::newRow("all bits set") << all(12, '\xff') << all(14, '\xff') << all(24, '\xff');
    QTest::newRow("all NUL") << all(12, '\0') << all(14, '\0') << all(24, '\0');
    QTest::newRow("one byte each") << all(1, '\xc5') << all(1, '\x3a') << all(1, '\0');
    QTest::newRow("forty bytes each") << all(40, '\x81') << all(40, '\x82') << all(40, '\x83');
    QTest::newRow("one byte short each") << all(11, '\x7f') << all(13, '\x7f') << all(23, '\x7f');
    QTest::newRow("one byte over each") << all(13, '\x80') << all(15, '\x80') << all(25, '\x80');
    QTest::newRow("the route reply first") << all(14, '\x11') << all(12, '\x22') << all(24, '\x33');
    QTest::newRow("silent model query") << QByteArray() << all(14, '\x5a') << all(24, '\x5a');
    QTest::newRow("silent device") << QByteArray() << QByteArray() << QByteArray();
}

void tst_fuzz_statusReplies::nastyReplies()
{
    QFETCH(QByteArray, model);
    QFETCH(QByteArray, route);
    QFETCH(QByteArray, extra);
    exchange({model, route, extra});
}

QTEST_GUILESS_MAIN(tst_fuzz_statusReplies)
#include "tst_fuzz_statusReplies.moc"
