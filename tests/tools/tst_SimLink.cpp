// One link's conversation with the simulated switcher: texts ended by the idle line or by a
// following frame, and the faults it plays on demand (delay, silence, short replies, garbage,
// drop).
#include "SimDevice.h"
#include "SimLink.h"
#include "protocol/CommandBuilder.h"

#include <QtTest>

Q_DECLARE_METATYPE(SimFaults)

namespace {

// A device and one link to it, with what the link sends back and reports.
struct Bench
{
    // The link is built with a reference to the device, which works because device is declared
    // first and members are built in declaration order. The spies connect at once, so every signal
    // from the first receive on is recorded.
    explicit Bench(const SimFaults &faults = SimFaults())
        : link("test", device, faults)
        , replies(&link, SIGNAL(reply(QByteArray)))
        , reports(&link, SIGNAL(report(QString)))
        , drops(&link, SIGNAL(dropRequested()))
        , cardChanges(&link, SIGNAL(cardChanged()))
    {
    }

    // Joins the payloads of all reply signals in the order they were emitted.
    QByteArray replied() const
    {
        QByteArray all;
        for (const QList<QVariant> &args : replies)
            all += args.at(0).toByteArray();
        return all;
    }

    SimDevice device;
    SimLink link;
    QSignalSpy replies;
    QSignalSpy reports;
    QSignalSpy drops;
    QSignalSpy cardChanges;
};

// garbage keeps its default value.
SimFaults faultsOf(int delayMs, bool silent, bool shortReplies, int dropAfter)
{
    SimFaults f;
    f.delayMs = delayMs;
    f.silent = silent;
    f.shortReplies = shortReplies;
    f.dropAfter = dropAfter;
    return f;
}

} // namespace

class tst_SimLink : public QObject
{
    Q_OBJECT

private slots:
    void textEndsWhenTheLineGoesIdle();
    void textEndsWhereAFrameStarts();
    void textSplitWithinTheGapIsOneCommand();
    void reportsNameTheLink();
    void cardChangeIsSignalled();
    void faults_data();
    void faults();
    void garbageKeepsTheSizeAndRepeats();
    void dropAfterIgnoresWhatFollows();
    void delayKeepsTheOrderOfReplies();

private:
    CommandBuilder builder;
};

void tst_SimLink::textEndsWhenTheLineGoesIdle()
{
    Bench b;
    QElapsedTimer sent;
    sent.start();
    // A text has no end marker of its own, so "HWC" waits until TextIdleMs passes with no new
    // bytes. The matrix-select frame before it has already taken effect by then.
    b.link.receive(builder.matrixSelectFrame() + "HWC");
    QCOMPARE(b.replies.size(), 0); // the text may still go on
    QVERIFY(b.replies.wait(2000));
    QVERIFY(sent.elapsed() >= SimLink::TextIdleMs - 1);
    QCOMPARE(b.replied(), b.device.netCard().queryReply());
    QCOMPARE(b.device.state().lastGroup, SwitcherState::Group::Matrix);
}

void tst_SimLink::textEndsWhereAFrameStarts()
{
    Bench b;
    b.link.receive("HWC" + builder.statusQueryFrame(0x82));
    // Both answered at once, in order, without waiting for the line to go idle.
    QCOMPARE(b.replies.size(), 2);
    QCOMPARE(b.replied(), b.device.netCard().queryReply() + b.device.statusReply(0x82));
}

void tst_SimLink::textSplitWithinTheGapIsOneCommand()
{
    Bench b;
    // Bytes that arrive before the idle time runs out extend the same text. So "HW" then "C" make
    // one command with one reply. QTRY_COMPARE runs the event loop so the idle timer can fire.
    b.link.receive("HW");
    b.link.receive("C");
    QTRY_COMPARE(b.replies.size(), 1);
    QCOMPARE(b.replied(), b.device.netCard().queryReply());
    QCOMPARE(b.link.commandCount(), 1);
}

void tst_SimLink::reportsNameTheLink()
{
    Bench b;
    // Outputs 0 and 4 set to input 1 are reported counting from one, as outputs 1 and 5 showing
    // input 2. Resolution 9 is rejected, and each report starts with the link's name in brackets.
    b.link.receive(builder.routeTableFrame({{0, 1}, {4, 1}}) + builder.resolutionFrame(9));
    QCOMPARE(b.reports.size(), 2);
    QCOMPARE(b.reports.at(0).at(0).toString(), QString("[test] route table: outputs 1, 5 now show input 2"));
    QVERIFY(b.reports.at(1).at(0).toString().startsWith("[test] rejected: "));
}

void tst_SimLink::cardChangeIsSignalled()
{
    Bench b;
    // endText() ends each text at once, without the idle wait. The query leaves the card alone,
    // while the set and the reset each signal once.
    b.link.receive(builder.netCardQueryCommand().toLatin1());
    b.link.endText();
    QCOMPARE(b.cardChanges.size(), 0);
    b.link.receive(builder.netCardSetCommand("127.0.0.3.255.0.0.0.127.0.0.1").toLatin1());
    b.link.endText();
    b.link.receive(builder.netCardResetCommand().toLatin1());
    b.link.endText();
    QCOMPARE(b.cardChanges.size(), 2);
}

void tst_SimLink::faults_data()
{
    QTest::addColumn<SimFaults>("plan");
    // replySize counts the bytes of the 14-byte 0x82 reply that get out: 13 with shortReplies, 0
    // when silent. With dropAfter 2 the drop comes after the query, the second command.
    QTest::addColumn<int>("replySize");   // of the route query's reply; 0 for none
    QTest::addColumn<int>("drops");

    QTest::newRow("none") << SimFaults() << 14 << 0;
    QTest::newRow("silent") << faultsOf(0, true, false, 0) << 0 << 0;
    QTest::newRow("short") << faultsOf(0, false, true, 0) << 13 << 0;
    QTest::newRow("delay") << faultsOf(150, false, false, 0) << 14 << 0;
    QTest::newRow("drop after the query") << faultsOf(0, false, false, 2) << 14 << 1;
    QTest::newRow("silent and dropped") << faultsOf(0, true, false, 2) << 0 << 1;
    QTest::newRow("delayed, then dropped") << faultsOf(150, false, false, 2) << 14 << 1;
}

void tst_SimLink::faults()
{
    QFETCH(SimFaults, plan);
    QFETCH(int, replySize);
    QFETCH(int, drops);
    Bench b(plan);
    QElapsedTimer sent;
    sent.start();

    // The model frame takes effect during receive itself, even when replies are delayed or
    // silenced.
    b.link.receive(builder.spliceModelFrame(3, 4, 5, 6) + builder.statusQueryFrame(0x82));
    QCOMPARE(b.device.state().rows, 3); // faults never stop a command from taking effect
    if (replySize > 0) {
        QTRY_COMPARE(b.replies.size(), 1);
        QVERIFY(sent.elapsed() >= plan.delayMs);
        QCOMPARE(b.replied(), b.device.statusReply(0x82).left(replySize));
    }
    QTRY_COMPARE(b.drops.size(), drops);
    // The drop follows the last reply, never goes ahead of it.
    if (drops > 0)
        QCOMPARE(b.replies.size(), replySize > 0 ? 1 : 0);
    if (replySize == 0) {
        // Without a delay a reply would go out during receive() itself.
        b.link.receive(builder.statusQueryFrame(0x81));
        QCOMPARE(b.replies.size(), 0);
    }
}

void tst_SimLink::garbageKeepsTheSizeAndRepeats()
{
    SimFaults plan;
    plan.garbage = true;
    Bench first(plan);
    Bench second(plan);
    const QByteArray commands = builder.spliceModelFrame(3, 4, 5, 6) + builder.statusQueryFrame(0x81) + "HWC";
    for (Bench *b : {&first, &second}) {
        // Two benches with the same plan must produce identical bytes. The model frame gets no
        // reply, so each bench sends two garbage replies, with sizes matching the real ones but
        // different content.
        b->link.receive(commands);
        b->link.endText();
    }
    QCOMPARE(first.device.state().rows, 3); // the commands still take effect
    QCOMPARE(first.replies.size(), 2);
    const QByteArray honest = first.device.statusReply(0x81) + first.device.netCard().queryReply();
    QCOMPARE(first.replied().size(), honest.size());
    QVERIFY(first.replies.at(0).at(0).toByteArray() != first.device.statusReply(0x81));
    QVERIFY(!first.replies.at(1).at(0).toByteArray().startsWith("HNW"));
    QCOMPARE(second.replied(), first.replied()); // runs repeat
}

void tst_SimLink::dropAfterIgnoresWhatFollows()
{
    Bench b(faultsOf(0, false, false, 1));
    // Garbage and broken frames are not commands and do not count.
    b.link.receive(QByteArray::fromHex("C53A0312000015") + builder.matrixSelectFrame() + builder.audioFrame(3));
    // Only the matrix-select frame counts. With dropAfter 1 the drop follows it, and neither the
    // audio frame in the same receive nor one sent later changes the audio or raises a second
    // drop.
    QCOMPARE(b.link.commandCount(), 1);
    QCOMPARE(b.drops.size(), 1);
    QCOMPARE(b.device.state().lastGroup, SwitcherState::Group::Matrix);
    QCOMPARE(b.device.state().audio, SwitcherState().audio);
    b.link.receive(builder.audioFrame(3));
    QCOMPARE(b.device.state().audio, SwitcherState().audio);
    QCOMPARE(b.drops.size(), 1);
}

void tst_SimLink::delayKeepsTheOrderOfReplies()
{
    // Even with a 60 ms delay, frame replies and the text reply leave in the order their commands
    // came.
    Bench b(faultsOf(60, false, false, 0));
    b.link.receive(builder.statusQueryFrame(0x81) + "HWC" + builder.statusQueryFrame(0x83));
    QTRY_COMPARE(b.replies.size(), 3);
    QCOMPARE(b.replied(),
             b.device.statusReply(0x81) + b.device.netCard().queryReply() + b.device.statusReply(0x83));
}

QTEST_GUILESS_MAIN(tst_SimLink)
#include "tst_SimLink.moc"
