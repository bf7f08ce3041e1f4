// The mDNS advert of the Videohub listener on a machine without a responder: the service goes on
// and says once that it is not advertised, however often it is asked to advertise.
#include "MessageLog.h"
#include "service/ServiceAdvert.h"

#include <QSignalSpy>
#include <QtTest>

class tst_ServiceAdvert : public QObject
{
    Q_OBJECT

private slots:
    void withoutResponderSaysSoOnce();
};

void tst_ServiceAdvert::withoutResponderSaysSoOnce()
{
    if (ServiceAdvert::responderRunning())
        QSKIP("an mDNS responder runs here; this case is about a machine without one");
    MessageLog log;
    ServiceAdvert advert;
    QSignalSpy answers(&advert, &ServiceAdvert::advertised);
    advert.advertise(QStringLiteral("test"), 9990);
    advert.advertise(QStringLiteral("test"), 9991);
    QVERIFY(answers.wait());
    QTRY_COMPARE(answers.count(), 2);
    QCOMPARE(answers.at(0).at(0).toBool(), false);
    QCOMPARE(answers.at(1).at(0).toBool(), false);
    QVERIFY(!advert.isAdvertised());
    const QStringList said = log.startingWith(QStringLiteral("the Videohub listener is not advertised"));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().contains(QLatin1String("no mDNS responder")), qPrintable(said.first()));
}

QTEST_GUILESS_MAIN(tst_ServiceAdvert)
#include "tst_ServiceAdvert.moc"
