// Which Videohub clients may change the matrix: the networks as an integrator writes them, and
// what a list that does not read leaves behind.
#include "service/AllowList.h"

#include <QtTest>

// Each data slot feeds the slot of the same name without _data.
class tst_AllowList : public QObject
{
    Q_OBJECT

private slots:
    void byDefaultOnlyThisMachine_data();
    void byDefaultOnlyThisMachine();
    void goodListsAllowTheirNetworksOnly_data();
    void goodListsAllowTheirNetworksOnly();
    void badListsAreRefusedAndChangeNothing_data();
    void badListsAreRefusedAndChangeNothing();
};

void tst_AllowList::byDefaultOnlyThisMachine_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    // A default-built AllowList allows loopback addresses only.
    QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
    QTest::newRow("another loopback address") << "127.0.0.2" << true;
    QTest::newRow("::1") << "::1" << true;
    // An IPv4 address mapped into IPv6, as a dual-stack listener reports it, is judged as its IPv4
    // address.
    QTest::newRow("127.0.0.1 as a dual-stack listener sees it") << "::ffff:127.0.0.1" << true;
    QTest::newRow("the room's network") << "192.168.1.20" << false;
    QTest::newRow("an IPv6 neighbour") << "fe80::1" << false;
    QTest::newRow("any address") << "0.0.0.0" << false;
}

void tst_AllowList::byDefaultOnlyThisMachine()
{
    QFETCH(QString, address);
    // QTEST compares the result with this row's "allowed" column.
    QTEST(AllowList().allows(QHostAddress(address)), "allowed");
}

void tst_AllowList::goodListsAllowTheirNetworksOnly_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("inside");
    QTest::addColumn<QStringList>("outside");
    // The list is comma-separated networks. A mapped IPv6 form of an address inside is inside too,
    // and loopback is no longer allowed once a list is given.
    QTest::newRow("one network") << "192.168.1.0/24" << QStringList{"192.168.1.1", "192.168.1.255", "::ffff:192.168.1.9"}
                                 << QStringList{"192.168.2.1", "127.0.0.1", "::1"};
    // Blanks around entries are trimmed.
    QTest::newRow("a network and this machine, blanks around")
        << " 10.0.0.0/8 , 127.0.0.0/8 " << QStringList{"10.200.3.4", "127.0.0.5"} << QStringList{"11.0.0.1", "::1"};
    // A bare address stands for that one host, like /32.
    QTest::newRow("one host, bare") << "192.168.1.7" << QStringList{"192.168.1.7"} << QStringList{"192.168.1.8", "192.168.1.6"};
    QTest::newRow("one host as /32") << "127.0.0.1/32" << QStringList{"127.0.0.1"} << QStringList{"127.0.0.2"};
    QTest::newRow("a netmask for the prefix") << "172.16.0.0/255.255.0.0" << QStringList{"172.16.9.9"} << QStringList{"172.17.0.1"};
    QTest::newRow("host bits set: the network they are in") << "192.168.1.77/24" << QStringList{"192.168.1.1"}
                                                             << QStringList{"192.168.0.77"};
    QTest::newRow("IPv6 network") << "fd00:1::/64" << QStringList{"fd00:1::42"} << QStringList{"fd00:2::42", "10.0.0.1"};
    // /0 for each family lets everyone in, and only when written out like this.
    QTest::newRow("everyone, on purpose") << "0.0.0.0/0,::/0" << QStringList{"8.8.8.8", "2001:db8::1", "127.0.0.1"}
                                          << QStringList{};
}

void tst_AllowList::goodListsAllowTheirNetworksOnly()
{
    QFETCH(QString, list);
    QFETCH(QStringList, inside);
    QFETCH(QStringList, outside);
    AllowList allow;
    // A good list parses to true with an empty error.
    QVERIFY2(allow.parse(list), qPrintable(allow.error()));
    QVERIFY(allow.error().isEmpty());
    for (const QString &address : inside)
        QVERIFY2(allow.allows(QHostAddress(address)), qPrintable(address));
    for (const QString &address : outside)
        QVERIFY2(!allow.allows(QHostAddress(address)), qPrintable(address));
}

void tst_AllowList::badListsAreRefusedAndChangeNothing_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("named");
    // An empty entry anywhere, from an empty list, a trailing comma or two commas in a row,
    // refuses the whole list.
    QTest::newRow("empty") << "" << "an empty entry";
    QTest::newRow("a trailing comma") << "10.0.0.0/8," << "an empty entry";
    QTest::newRow("two commas") << "10.0.0.0/8,,127.0.0.1" << "an empty entry";
    QTest::newRow("a word") << "office" << "\"office\"";
    QTest::newRow("a partial address") << "10" << "\"10\"";
    QTest::newRow("three parts") << "192.168.1" << "\"192.168.1\"";
    // Prefixes are bounded, 0 to 32 for IPv4 and 0 to 128 for IPv6; past either bound the entry is
    // refused.
    QTest::newRow("prefix past 32") << "10.0.0.0/33" << "\"10.0.0.0/33\"";
    QTest::newRow("prefix past 128") << "::/129" << "\"::/129\"";
    QTest::newRow("negative prefix") << "10.0.0.0/-1" << "\"10.0.0.0/-1\"";
    QTest::newRow("no prefix after the slash") << "10.0.0.0/" << "\"10.0.0.0/\"";
    QTest::newRow("a prefix that is no number") << "10.0.0.0/x" << "\"10.0.0.0/x\"";
    QTest::newRow("an octet past 255") << "300.1.1.1/8" << "\"300.1.1.1/8\"";
    // One bad entry refuses the whole list, even after good ones, and the error quotes just the
    // bad entry.
    QTest::newRow("a bad one after a good one") << "192.168.1.0/24,192.168.2.0/24x" << "\"192.168.2.0/24x\"";
}

// Never taken as "allow all", never emptied: what was allowed before stays so, and nothing more.
void tst_AllowList::badListsAreRefusedAndChangeNothing()
{
    QFETCH(QString, list);
    QFETCH(QString, named);
    AllowList allow;
    QVERIFY(!allow.parse(list));
    // The error names the offending entry in quotes, or says "an empty entry".
    QVERIFY2(allow.error().contains(named), qPrintable(allow.error()));
    QVERIFY(allow.allows(QHostAddress(QStringLiteral("127.0.0.1"))));
    QVERIFY(!allow.allows(QHostAddress(QStringLiteral("192.168.1.1"))));
    QVERIFY(!allow.allows(QHostAddress(QStringLiteral("10.0.0.1"))));
    // text() still gives the loopback-only default after the failed parse.
    QCOMPARE(allow.text(), QString::fromLatin1(AllowList::LoopbackOnly));
}

QTEST_GUILESS_MAIN(tst_AllowList)
#include "tst_AllowList.moc"
