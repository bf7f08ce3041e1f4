// The network card's "HNW" reply: the adapter's read of it over a real TCP link from a card that
// answers "HWC" with random bytes, and the panel's reading of the text into a card record. The
// text never carries a NUL or more than the 79 bytes of one read; a record is made only from a
// reply that starts with "HNW" and has at least five fields.
// The adapter is one per process: every round opens a new link to the one peer.
#include "FuzzInput.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "panels/CardTablePanel.h"
#include "protocol/protocoladapter.h"

#include <QLoggingCategory>
#include <QtTest>

#include <mutex>

namespace {

const QString Prefix = QStringLiteral("HNW");
constexpr int FieldCount = 5;
const QList<QByteArray> ReplyTokens = {",", ",,,,", "HNW", QByteArray(1, '\0'), "\r\n", "\xff", "192.168.1.168"};
const QByteArray WellFormedReply = "HNW192.168.1.168,6800,255.255.255.0,192.168.1.1,00-11-22-33-44-55";

// Answers every "HWC" that reaches it with the planned reply.
class ScriptedCard
{
public:
    explicit ScriptedCard(TcpPeer &peer) : peer(peer)
    {
        peer.setResponder([this](const QByteArray &chunk) { return answer(chunk); });
    }
    ~ScriptedCard() { peer.setResponder(nullptr); }

    void plan(const QByteArray &reply)
    {
        std::lock_guard<std::mutex> lock(mutex);
        planned = reply;
        pending.clear();
    }

private:
    QByteArray answer(const QByteArray &chunk)
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending += chunk;
        QByteArray out;
        for (int at = pending.indexOf("HWC"); at >= 0; at = pending.indexOf("HWC")) {
            out += planned;
            pending.remove(0, at + 3);
        }
        return out;
    }

    TcpPeer &peer;
    std::mutex mutex;
    QByteArray planned;
    QByteArray pending;
};

QByteArray randomFields(FuzzInput &in)
{
    QByteArray reply = "HNW";
    const int fields = in.number(1, 8);
    for (int f = 0; f < fields; ++f) {
        if (f > 0)
            reply += ',';
        reply += in.chance(80) ? in.text(in.number(0, 20)).toLatin1() : in.bytes(in.number(0, 20));
    }
    return reply;
}

// A card's reply of 1 to about 200 bytes (never none: the read would wait 30 s for it).
QByteArray randomReply(FuzzInput &in)
{
    QByteArray reply;
    switch (in.number(0, 3)) {
    case 0: reply = randomFields(in); break;
    case 1: reply = in.mutated(WellFormedReply, ReplyTokens); break;
    case 2: reply = in.bytes(in.number(1, 200)); break;
    default: reply = in.bytes(in.number(1, 200)).replace('\0', '0'); break;
    }
    if (in.chance(20))
        reply.insert(in.number(0, reply.size()), '\0');
    if (reply.isEmpty())
        reply = in.bytes(1);
    return reply.left(220);
}

// What the adapter must hand over: the bytes of one read, up to the first NUL, as Latin-1.
QString expectedText(const QByteArray &reply)
{
    const QByteArray oneRead = reply.left(protocoladapter::NetCardReplySize);
    const int nul = oneRead.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? oneRead : oneRead.left(nul));
}

IpCardInfo untouchedCard()
{
    IpCardInfo card;
    card.ip = card.port = card.subnet = card.gateway = card.mac = card.alias = QStringLiteral("untouched");
    return card;
}

QStringList fieldsOf(const IpCardInfo &card)
{
    return {card.ip, card.port, card.subnet, card.gateway, card.mac, card.alias};
}

// The record holds the first five fields and no alias exactly when the text is a reply with at
// least five fields; any other text leaves the record as it was.
void checkRecord(const QString &text)
{
    IpCardInfo card = untouchedCard();
    const bool accepted = CardTablePanel::cardFromReply(text, card);
    const QStringList fields = text.mid(Prefix.size()).split(QLatin1Char(','));
    const bool isReply = text.startsWith(Prefix) && fields.size() >= FieldCount;
    QCOMPARE(accepted, isReply);
    QCOMPARE(fieldsOf(card), isReply ? fields.mid(0, FieldCount) << QString() : fieldsOf(untouchedCard()));
}

} // namespace

class tst_fuzz_netCardReply : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void randomTextMakesARecordOnlyFromAReply();
    void nastyText_data();
    void nastyText();
    void randomRepliesOverTheLink();
    void nastyRepliesOverTheLink_data();
    void nastyRepliesOverTheLink();

private:
    void query(const QByteArray &reply);

    ScratchDir dir;
    TcpPeer peer;
    ScriptedCard card{peer};
};

void tst_fuzz_netCardReply::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); // every read logs its bytes
    QVERIFY(dir.isValid());
    QVERIFY(peer.port() != 0);
}

void tst_fuzz_netCardReply::randomTextMakesARecordOnlyFromAReply()
{
    const int rounds = FuzzInput::rounds(20000);
    for (int r = 0; r < rounds; ++r) {
        FuzzInput in(FuzzInput::baseSeed() + r);
        QString text = in.text(in.number(0, 60));
        for (int commas = in.number(0, 8); commas > 0; --commas)
            text.insert(in.number(0, text.size()), QLatin1Char(','));
        if (in.chance(60))
            text.prepend(in.chance(90) ? Prefix : in.pick(QList<QString>{"hnw", " HNW", "HN", "HNWHNW"}));
        checkRecord(text);
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_fuzz_netCardReply::nastyText_data()
{
    QTest::addColumn<QString>("text");
    for (const auto &nasty : FuzzInput::nastyBytes()) {
        QTest::newRow(nasty.first.constData()) << QString::fromLatin1(nasty.second);
        QTest::newRow(("reply of " + nasty.first).constData()) << "HNW" + QString::fromLatin1(nasty.second);
        QTest::newRow(("fields of " + nasty.first).constData())
            << "HNW,,,," + QString::fromUtf8(nasty.second) + ",";
    }
    QTest::newRow("only commas") << "HNW" + QString(100000, QLatin1Char(','));
    QTest::newRow("four fields") << QStringLiteral("HNW1,2,3,4");
    QTest::newRow("five empty fields") << QStringLiteral("HNW,,,,");
}

void tst_fuzz_netCardReply::nastyText()
{
    QFETCH(QString, text);
    checkRecord(text);
}

void tst_fuzz_netCardReply::query(const QByteArray &reply)
{
    protocoladapter &a = protocoladapter::getInstance();
    card.plan(reply);
    // A link of its own for every reply: what one read leaves of a long reply stays behind.
    QVERIFY(a.connectNet(QStringLiteral("127.0.0.1"), QString::number(peer.port())));
    const QString text = a.queryNetCard();
    QVERIFY(!text.contains(QChar(0)));
    QVERIFY(text.size() <= protocoladapter::NetCardReplySize);
    QCOMPARE(text, expectedText(reply));
    checkRecord(text);
}

void tst_fuzz_netCardReply::randomRepliesOverTheLink()
{
    // Each round opens a link and waits out the reply (about 30 ms); the decoding itself gets its
    // many rounds offline, above. MATRIX_FUZZ_ROUNDS=20000 makes a longer hunt.
    const int rounds = FuzzInput::rounds(1000);
    for (int r = 0; r < rounds; ++r) {
        FuzzInput in(FuzzInput::baseSeed() + r);
        query(randomReply(in));
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_fuzz_netCardReply::nastyRepliesOverTheLink_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("one NUL") << QByteArray(1, '\0');
    QTest::newRow("two hundred NULs") << QByteArray(200, '\0');
    QTest::newRow("NUL at the last byte of the read") << QByteArray(78, 'A') + QByteArray(5, '\0');
    QTest::newRow("exactly one read") << WellFormedReply + QByteArray(79 - WellFormedReply.size(), 'x');
    QTest::newRow("one byte over the read") << WellFormedReply + QByteArray(80 - WellFormedReply.size(), 'x');
    QTest::newRow("fields beyond the read") << "HNW" + QByteArray(76, 'x') + ",1,2,3,4";
    QTest::newRow("upper half of Latin-1") << QByteArray("HNW\xe9,\xff,\x80,\xa0,\xfe");
    QTest::newRow("line ends") << QByteArray("HNW1\r\n,2\n,3\r,4,5\r\n");
}

void tst_fuzz_netCardReply::nastyRepliesOverTheLink()
{
    QFETCH(QByteArray, reply);
    query(reply);
}

QTEST_GUILESS_MAIN(tst_fuzz_netCardReply)
#include "tst_fuzz_netCardReply.moc"
