/*
 * Checks ServiceLimits::overUnsent at the edges of MaxUnsentOutput. Each row gives the bytes
 * already waiting, the bytes about to be added, and whether that counts as over. Every row fits
 * one rule: the sum is over only when it passes the limit.
 */
#include "service/ServiceLimits.h"

#include <QtTest>

class tst_ServiceLimits : public QObject
{
    Q_OBJECT

private slots:
    void overUnsent_data();
    void overUnsent();
};

// Every listener drops a client by this one rule: up to the limit it is kept, a byte more is not.
void tst_ServiceLimits::overUnsent_data()
{
    QTest::addColumn<qint64>("unsent");
    QTest::addColumn<qint64>("more");
    QTest::addColumn<bool>("over");
    const qint64 limit = ServiceLimits::MaxUnsentOutput;
    QTest::newRow("nothing unsent") << qint64(0) << qint64(0) << false;
    // Ten short of the limit plus ten more lands exactly on it and is kept, while eleven more
    // passes it by one.
    QTest::newRow("exactly the limit, with more") << limit - 10 << qint64(10) << false;
    QTest::newRow("a byte past it, with more") << limit - 10 << qint64(11) << true;
    QTest::newRow("exactly the limit, nothing more") << limit << qint64(0) << false;
    QTest::newRow("a byte past it, nothing more") << limit + 1 << qint64(0) << true;
    // One write bigger than the limit is over even when nothing is queued before it.
    QTest::newRow("one answer bigger than the limit") << qint64(0) << limit + 1 << true;
}

void tst_ServiceLimits::overUnsent()
{
    QFETCH(qint64, unsent);
    QFETCH(qint64, more);
    QTEST(ServiceLimits::overUnsent(unsent, more), "over");
}

QTEST_GUILESS_MAIN(tst_ServiceLimits)
#include "tst_ServiceLimits.moc"
