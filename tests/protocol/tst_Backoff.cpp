/*
 * Checks the waits Backoff hands out, both as the whole list from steps() and one call at a time
 * through restart() and lengthen() on a single object.
 */
#include "protocol/Backoff.h"
#include "protocol/HeldLink.h"

#include <QtTest>

class tst_Backoff : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void walk_data();
    void walk();
};

using Waits = QVector<int>;

void tst_Backoff::steps_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("longest");
    QTest::addColumn<Waits>("waits");
    // Waits double from the first and the last is cut to the longest: 8000 doubled is 16000, so
    // 10000 ends the list.
    QTest::newRow("a lost device link") << int(HeldLink::ReconnectFirstMs) << int(HeldLink::ReconnectLongestMs)
                                        << Waits{1000, 2000, 4000, 8000, 10000};
    QTest::newRow("the web page") << 500 << 5000 << Waits{500, 1000, 2000, 4000, 5000};
    QTest::newRow("the longest a power of two of the first") << 250 << 1000 << Waits{250, 500, 1000};
    QTest::newRow("the first is the longest") << 3000 << 3000 << Waits{3000};
    // A first wait of 0 doubles to 0 again, and the list expected holds that single 0.
    QTest::newRow("no wait at all") << 0 << 1000 << Waits{0};
}

void tst_Backoff::steps()
{
    QFETCH(int, first);
    QFETCH(int, longest);
    QTEST(Backoff(first, longest).steps(), "waits");
}

// What a retrying owner sees: restart on each new loss, lengthen on each failed try.
void tst_Backoff::walk_data()
{
    QTest::addColumn<QString>("calls"); // r: restart, l: lengthen
    QTest::addColumn<Waits>("waits");
    QTest::newRow("grows to the longest and stays") << "rllllll" << Waits{1000, 2000, 4000, 8000, 10000, 10000, 10000};
    QTest::newRow("a restart starts over") << "rllrl" << Waits{1000, 2000, 4000, 1000, 2000};
    // Lengthening a fresh Backoff already doubles from the first wait, so the first call gives
    // 2000, not 1000.
    QTest::newRow("lengthened before any restart") << "ll" << Waits{2000, 4000};
}

void tst_Backoff::walk()
{
    QFETCH(QString, calls);
    Backoff delays(1000, 10000);
    Waits seen;
    // Each character picks the call, and every value returned is kept in call order for the
    // comparison.
    for (const QChar call : calls)
        seen << (call == QLatin1Char('r') ? delays.restart() : delays.lengthen());
    QTEST(seen, "waits");
}

QTEST_GUILESS_MAIN(tst_Backoff)
#include "tst_Backoff.moc"
