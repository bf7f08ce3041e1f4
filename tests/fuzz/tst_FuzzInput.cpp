// How many rounds a fuzz loop runs: its own count, the count asked for, or the share asked for.
#include "FuzzInput.h"

#include <QtTest>

// Checks FuzzInput::rounds against a table: each row sets none, one or both of the two environment
// variables and compares the count returned for a given usual count.
class tst_FuzzInput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void roundsFollowTheEnvironment_data();
    void roundsFollowTheEnvironment();
};

// Whatever the pass that runs the suite asked for, each row starts from nothing asked.
void tst_FuzzInput::init()
{
    // Both are cleared before every row, because qputenv in one row would otherwise carry into the
    // next; the count "7" of the second row would then win over every share that follows.
    qunsetenv("MATRIX_FUZZ_ROUNDS");
    qunsetenv("MATRIX_FUZZ_ROUNDS_PERCENT");
}

void tst_FuzzInput::roundsFollowTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("rounds");  // MATRIX_FUZZ_ROUNDS, null: unset
    QTest::addColumn<QByteArray>("percent"); // MATRIX_FUZZ_ROUNDS_PERCENT, null: unset
    QTest::addColumn<int>("usual");
    QTest::addColumn<int>("expected");
    QTest::newRow("nothing asked") << QByteArray() << QByteArray() << 2500 << 2500;
    QTest::newRow("a count") << QByteArray("7") << QByteArray() << 2500 << 7;
    // A share takes that percentage of the usual count: 10 percent of 2500 is 250, and of 300 is
    // 30.
    QTest::newRow("a tenth") << QByteArray() << QByteArray("10") << 2500 << 250;
    QTest::newRow("a tenth of a small loop") << QByteArray() << QByteArray("10") << 300 << 30;
    // One percent of 50 is half a round, and the row expects 1, not 0.
    QTest::newRow("a share below one round") << QByteArray() << QByteArray("1") << 50 << 1;
    QTest::newRow("more than all") << QByteArray() << QByteArray("200") << 300 << 600;
    QTest::newRow("a count wins over a share") << QByteArray("40") << QByteArray("10") << 2500 << 40;
    // A share of zero, a negative share or one that is no number leaves the usual count as it is.
    QTest::newRow("zero share ignored") << QByteArray() << QByteArray("0") << 800 << 800;
    QTest::newRow("negative share ignored") << QByteArray() << QByteArray("-5") << 800 << 800;
    QTest::newRow("share that is no number") << QByteArray() << QByteArray("ten") << 800 << 800;
    // A count of "0" counts as none asked, so the share applies: 50 percent of 800 gives 400.
    QTest::newRow("zero count falls to the share") << QByteArray("0") << QByteArray("50") << 800 << 400;
    QTest::newRow("large loop, no overflow") << QByteArray() << QByteArray("90") << 20000000 << 18000000;
}

void tst_FuzzInput::roundsFollowTheEnvironment()
{
    QFETCH(QByteArray, rounds);
    QFETCH(QByteArray, percent);
    QFETCH(int, usual);
    QFETCH(int, expected);
    // Only non-null values are set, so a null column leaves the variable unset as init left it.
    if (!rounds.isNull())
        qputenv("MATRIX_FUZZ_ROUNDS", rounds);
    if (!percent.isNull())
        qputenv("MATRIX_FUZZ_ROUNDS_PERCENT", percent);
    QCOMPARE(FuzzInput::rounds(usual), expected);
}

QTEST_GUILESS_MAIN(tst_FuzzInput)
#include "tst_FuzzInput.moc"
