#include "protocol/HexText.h"

#include <QtTest>

class tst_HexText : public QObject
{
    Q_OBJECT

private slots:
    void toHex_data();
    void toHex();
    void fromHex_data();
    void fromHex();
    void everyByteRoundTrips();
};

void tst_HexText::toHex_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("one byte") << QByteArray("\x0d", 1) << "0D";
    QTest::newRow("A CR") << QByteArray("A\r") << "41 0D";
    QTest::newRow("frame") << QByteArray::fromHex("c53a0312000014") << "C5 3A 03 12 00 00 14";
}

void tst_HexText::toHex()
{
    QFETCH(QByteArray, bytes);
    QTEST(HexText::toHexString(bytes), "text");
}

void tst_HexText::fromHex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("spaces around and between, zz skipped") << "  41   zz  42 " << QByteArray("AB");
    QTest::newRow("either case") << "c5 3A ff" << QByteArray::fromHex("c53aff");
    QTest::newRow("above FF keeps the low byte") << "1FF" << QByteArray("\xff");
    QTest::newRow("tabs and newlines are white space") << "41\t42\n43" << QByteArray("ABC");
    QTest::newRow("nothing readable") << "zz xy" << QByteArray();
    QTest::newRow("zero byte kept") << "00 41" << QByteArray("\0A", 2);
}

void tst_HexText::fromHex()
{
    QFETCH(QString, text);
    QTEST(HexText::hexStringToBytes(text), "bytes");
}

void tst_HexText::everyByteRoundTrips()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    QCOMPARE(HexText::hexStringToBytes(HexText::toHexString(all)), all);
}

QTEST_GUILESS_MAIN(tst_HexText)
#include "tst_HexText.moc"
