// The one state every client reads: route changes announced once, with who made them and only for
// the outputs they touched; names kept in the alias file at once; locks held per session.
#include "RouteTables.h"
#include "ScratchDir.h"
#include "Unprivileged.h"
#include "service/MatrixState.h"
#include "settings/AliasStore.h"
#include "settings/DeviceFacts.h"

#include <QFile>
#include <QtTest>

namespace {

QList<int> allOutputs()
{
    QList<int> outputs;
    for (int k = 0; k < DeviceFacts::OutputCount; ++k)
        outputs << k;
    return outputs;
}

} // namespace

class tst_MatrixState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void routeChangesAreAnnouncedForTheOutputsTheyTouch_data();
    void routeChangesAreAnnouncedForTheOutputsTheyTouch();
    void aNameIsKeptInTheAliasFileAtOnce_data();
    void aNameIsKeptInTheAliasFileAtOnce();
    void unnamedPortsReadAsTheirEnglishDefault_data();
    void unnamedPortsReadAsTheirEnglishDefault();
    void aNameOutOfRangeOrWithoutAFileIsRefused();
    void aNameTheFileCannotTakeIsReportedAsNotSaved_data();
    void aNameTheFileCannotTakeIsReportedAsNotSaved();
    void locksAreHeldPerSession();
    void aSessionThatLeavesReleasesOnlyItsOwnLocks();
    void aLinkDownTurnsWhatWasReportedIntoAssumed();
};

void tst_MatrixState::initTestCase()
{
    qRegisterMetaType<QList<int>>();
}

void tst_MatrixState::routeChangesAreAnnouncedForTheOutputsTheyTouch_data()
{
    QTest::addColumn<RouteTable>("before");
    QTest::addColumn<bool>("beforeReported");
    QTest::addColumn<RouteTable>("after");
    QTest::addColumn<bool>("afterReported");
    QTest::addColumn<QList<int>>("announced"); // empty: no announcement at all

    const RouteTable start = withRoutes(uniformRoutes(0), {{3, 2}});
    QTest::newRow("one output sent") << start << false << withRoutes(start, {{6, 4}}) << false << QList<int>{6};
    QTest::newRow("two outputs read back") << start << true << withRoutes(start, {{0, 1}, {15, 3}}) << true << QList<int>{0, 15};
    QTest::newRow("the same table sent again") << start << false << start << false << QList<int>{};
    QTest::newRow("the same table read again") << start << true << start << true << QList<int>{};
    // Every route turns from what was sent into what the device said; a route sent again unchanged
    // stays the device's own, so only the one that changed becomes assumed.
    QTest::newRow("what was sent, now read back") << start << false << start << true << allOutputs();
    QTest::newRow("what was read, now one sent") << start << true << withRoutes(start, {{6, 4}}) << false << QList<int>{6};
    QTest::newRow("outputs the device lacks are left out")
        << start << false << withRoutes(start, {{DeviceFacts::OutputCount, 1}, {-1, 1}, {2, 4}}) << false << QList<int>{2};
}

void tst_MatrixState::routeChangesAreAnnouncedForTheOutputsTheyTouch()
{
    QFETCH(RouteTable, before);
    QFETCH(bool, beforeReported);
    QFETCH(RouteTable, after);
    QFETCH(bool, afterReported);
    QFETCH(QList<int>, announced);
    MatrixState state;
    state.takeRoutes(before, beforeReported, QStringLiteral("setup"));
    QSignalSpy spy(&state, &MatrixState::routesChanged);
    const QString origin = afterReported ? QString::fromLatin1(MatrixState::DeviceOrigin) : QStringLiteral("control 127.0.0.1:50413");
    state.takeRoutes(after, afterReported, origin);

    for (int k = 0; k < DeviceFacts::OutputCount; ++k)
        QCOMPARE(state.routes().value(k), after.value(k));
    QCOMPARE(state.routes().size(), DeviceFacts::OutputCount);
    for (int k = 0; k < DeviceFacts::OutputCount; ++k) {
        const bool keptFromDevice = beforeReported && before.value(k) == after.value(k);
        QCOMPARE(state.routeReported(k), afterReported || keptFromDevice);
    }
    if (announced.isEmpty()) {
        QCOMPARE(spy.size(), 0);
        return;
    }
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).value<QList<int>>(), announced);
    QCOMPARE(spy.first().at(1).toString(), origin);
}

void tst_MatrixState::aNameIsKeptInTheAliasFileAtOnce_data()
{
    QTest::addColumn<bool>("input");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("input") << true << 0 << "Camera 1" << "Camera 1";
    QTest::newRow("last output") << false << DeviceFacts::OutputCount - 1 << "Lobby, left" << "Lobby, left";
    QTest::newRow("non-Latin output") << false << 4 << "舞台 = stage; \"quoted\"" << "舞台 = stage; \"quoted\"";
    QTest::newRow("emptied input") << true << DeviceFacts::InputCount - 1 << "" << "4 Channels";
}

void tst_MatrixState::aNameIsKeptInTheAliasFileAtOnce()
{
    QFETCH(bool, input);
    QFETCH(int, port);
    QFETCH(QString, name);
    ScratchDir dir;
    QVERIFY(dir.isValid());
    AliasStore store;
    MatrixState state;
    state.attachNames(&store);
    QSignalSpy inputs(&state, &MatrixState::inputNameChanged);
    QSignalSpy outputs(&state, &MatrixState::outputNameChanged);
    const QString origin = QStringLiteral("videohub 127.0.0.1:50412");

    QVERIFY(input ? state.setInputName(port, name, origin) : state.setOutputName(port, name, origin));
    QTEST(input ? state.inputName(port) : state.outputName(port), "shown");
    QSignalSpy &spy = input ? inputs : outputs;
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toInt(), port);
    QCOMPARE(spy.first().at(1).toString(), origin);
    QCOMPARE((input ? outputs : inputs).size(), 0);
    // On disk now, while the store still lives: a second reader of the file sees it.
    AliasStore reread;
    QCOMPARE(input ? reread.inputAlias(port) : reread.outputAlias(port), name);
    QCOMPARE(input ? reread.outputAlias(port) : reread.inputAlias(port), QString()); // still unnamed
}

void tst_MatrixState::unnamedPortsReadAsTheirEnglishDefault_data()
{
    QTest::addColumn<QByteArray>("stored"); // input 3's line in the file
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("named");
    QTest::newRow("a name") << QByteArray("3=Camera") << "Camera" << true;
    QTest::newRow("empty") << QByteArray("3=") << "Input 3" << false;
    QTest::newRow("no key") << QByteArray() << "Input 3" << false;
    QTest::newRow("the old stored default") << QByteArray("3=输入通道 3") << "Input 3" << false;
    QTest::newRow("a Traditional default") << QByteArray("3=輸入 3") << "Input 3" << false;
    QTest::newRow("a name that starts like a default") << QByteArray("3=输入通道 3 left") << "输入通道 3 left" << true;
    QTest::newRow("another input's old default") << QByteArray("3=输入通道 4") << "输入通道 4" << true;
}

// Whatever the file holds for an unnamed port, every client is told the English default; clearing
// a name (or giving a default) is announced and brings the default back.
void tst_MatrixState::unnamedPortsReadAsTheirEnglishDefault()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    QFETCH(bool, named);
    ScratchDir dir;
    QVERIFY(dir.write(QString::fromLatin1(AliasStore::FileName), "[InputAlias]\n" + stored + "\n5=输入通道 5\n"));
    AliasStore store;
    MatrixState state;
    state.attachNames(&store);
    QCOMPARE(state.inputName(2), shown);
    QCOMPARE(state.isNamed(true, 2), named);
    QCOMPARE(state.ownName(true, 2), named ? shown : QString());
    QCOMPARE(state.inputName(4), QStringLiteral("4 Channels"));
    QCOMPARE(state.outputName(15), QStringLiteral("Output 16"));

    QSignalSpy announced(&state, &MatrixState::inputNameChanged);
    QVERIFY(state.setInputName(2, QStringLiteral("Stage"), QStringLiteral("x")));
    QVERIFY(state.setInputName(2, QStringLiteral("Input 3"), QStringLiteral("x")));
    QCOMPARE(state.inputName(2), QStringLiteral("Input 3"));
    QVERIFY(!state.isNamed(true, 2));
    QCOMPARE(announced.size(), 2);
}

void tst_MatrixState::aNameOutOfRangeOrWithoutAFileIsRefused()
{
    ScratchDir dir;
    QVERIFY(dir.isValid());
    MatrixState state;
    QSignalSpy inputs(&state, &MatrixState::inputNameChanged);
    QSignalSpy outputs(&state, &MatrixState::outputNameChanged);
    // No alias file attached: the default names, and nothing to keep a new one in.
    QCOMPARE(state.inputName(2), QStringLiteral("Input 3"));
    QVERIFY(!state.isNamed(true, 2));
    QVERIFY(!state.setInputName(2, QStringLiteral("Camera"), QStringLiteral("x")));

    AliasStore store;
    state.attachNames(&store);
    QVERIFY(!state.setInputName(-1, QStringLiteral("Camera"), QStringLiteral("x")));
    QVERIFY(!state.setOutputName(AliasStore::ChannelCount, QStringLiteral("Stage"), QStringLiteral("x")));
    QCOMPARE(inputs.size() + outputs.size(), 0);
}

void tst_MatrixState::aNameTheFileCannotTakeIsReportedAsNotSaved_data()
{
    QTest::addColumn<bool>("kept"); // the panel's operator keeps it; a client is answered "refused"
    QTest::newRow("refused") << false;
    QTest::newRow("kept until the end") << true;
}

// A name that did not reach the file is not the state's name unless kept, and only a kept one is
// announced: a client told "refused" must not see it win elsewhere.
void tst_MatrixState::aNameTheFileCannotTakeIsReportedAsNotSaved()
{
    QFETCH(bool, kept);
    ScratchDir dir;
    QVERIFY(dir.isValid());
    AliasStore store;
    MatrixState state;
    state.attachNames(&store);
    QSignalSpy announced(&state, &MatrixState::outputNameChanged);
    const QByteArray before = dir.read(QString::fromLatin1(AliasStore::FileName));
    QVERIFY(!before.isEmpty());
    // The file is replaced through a temporary file beside it: a folder nobody may write to stops it.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    bool saved = true;
    {
        Unprivileged nobody;
        saved = state.setOutputName(1, QStringLiteral("Stage"), QStringLiteral("x"),
                                    kept ? AliasStore::IfUnwritten::KeepAndRetry : AliasStore::IfUnwritten::Refuse);
    }
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(!saved);
    QCOMPARE(state.outputName(1), kept ? QStringLiteral("Stage") : QStringLiteral("Output 2"));
    QCOMPARE(announced.size(), kept ? 1 : 0);
    // The file is not torn.
    QCOMPARE(dir.read(QString::fromLatin1(AliasStore::FileName)), before);
}

void tst_MatrixState::locksAreHeldPerSession()
{
    MatrixState state;
    QSignalSpy spy(&state, &MatrixState::lockChanged);
    state.setLock(3, 7, QStringLiteral("control a"));
    QCOMPARE(state.lockOwner(3), quint64(7));
    QCOMPARE(state.lockOwner(4), quint64(0));
    state.setLock(3, 7, QStringLiteral("control a")); // held already: nothing changes
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.first().at(0).toInt(), 3);
    QCOMPARE(spy.first().at(1).toString(), QStringLiteral("control a"));

    state.setLock(3, 9, QStringLiteral("control b"));
    QCOMPARE(state.lockOwner(3), quint64(9));
    state.setLock(3, 0, QStringLiteral("control b"));
    QCOMPARE(state.lockOwner(3), quint64(0));
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.last().at(1).toString(), QStringLiteral("control b"));
}

void tst_MatrixState::aSessionThatLeavesReleasesOnlyItsOwnLocks()
{
    MatrixState state;
    state.setLock(0, 7, QStringLiteral("a"));
    state.setLock(5, 7, QStringLiteral("a"));
    state.setLock(9, 8, QStringLiteral("b"));
    QSignalSpy spy(&state, &MatrixState::lockChanged);
    state.releaseLocks(7, QStringLiteral("a"));

    QCOMPARE(state.lockOwner(0), quint64(0));
    QCOMPARE(state.lockOwner(5), quint64(0));
    QCOMPARE(state.lockOwner(9), quint64(8));
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), 0);
    QCOMPARE(spy.at(1).at(0).toInt(), 5);
    state.releaseLocks(7, QStringLiteral("a")); // nothing left to release
    QCOMPARE(spy.size(), 2);
}

// The device may come back fresh: nothing it reported before the link went down stands, and every
// client is told which routes and that the wall are now assumed.
void tst_MatrixState::aLinkDownTurnsWhatWasReportedIntoAssumed()
{
    MatrixState state;
    QMap<int, int> table;
    for (int k = 0; k < DeviceFacts::OutputCount; ++k)
        table.insert(k, k % 4);
    state.takeRoutes(table, true, QStringLiteral("device"));
    state.takeRoutes({{2, 3}}, false, QStringLiteral("control"));
    state.takeWall(matrixStatus{2, 2, 0, 0}, true, QStringLiteral("device"));
    QSignalSpy routes(&state, &MatrixState::routesChanged);
    QSignalSpy wall(&state, &MatrixState::wallChanged);
    LinkStatus lost;
    lost.state = LinkState::Lost;

    state.takeLink(lost, false);
    QCOMPARE(routes.size(), 1);
    QList<int> wasReported = allOutputs();
    wasReported.removeOne(2); // assumed already
    QCOMPARE(routes.at(0).at(0).value<QList<int>>(), wasReported);
    for (int k = 0; k < DeviceFacts::OutputCount; ++k)
        QVERIFY(!state.routeReported(k));
    QCOMPARE(wall.size(), 1);
    QVERIFY(!state.wallReported());
    QCOMPARE(state.wall().row, 2); // what it last was, now assumed

    state.takeLink(lost, false); // nothing more to take back
    QCOMPARE(routes.size(), 1);
    QCOMPARE(wall.size(), 1);
}

QTEST_GUILESS_MAIN(tst_MatrixState)
#include "tst_MatrixState.moc"
