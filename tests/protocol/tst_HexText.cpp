/*
 * Checks HexText's three readings and writings: toHexString writes upper-case pairs split by
 * single spaces; hexStringToBytes reads leniently, skipping unreadable parts and keeping the low
 * byte of large values; readBytesExactly takes only text that reads whole and leaves its output
 * alone otherwise. A round trip over all 256 byte values ties the writer and the lenient reader
 * together.
 */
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
    void exactReading_data();
    void exactReading();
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
    // 1FF is read as one value and only its low byte FF kept.
    QTest::newRow("above FF keeps the low byte") << "1FF" << QByteArray("\xff");
    QTest::newRow("tabs and newlines are white space") << "41\t42\n43" << QByteArray("ABC");
    // Nothing readable gives an empty array, not a failure.
    QTest::newRow("nothing readable") << "zz xy" << QByteArray();
    // The expected bytes are built with length 2 so the zero byte is not cut off.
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
    // Whatever the writer makes, the lenient reader must turn back into every byte value in order.
    QCOMPARE(HexText::hexStringToBytes(HexText::toHexString(all)), all);
}

void tst_HexText::exactReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("spaced") << "C5 3A 03" << true << QByteArray("\xC5\x3A\x03");
    // A single spaced digit reads as one byte, 3 as 03.
    QTest::newRow("spaced, one digit and lower case") << " c5  3a 3 " << true << QByteArray("\xC5\x3A\x03");
    QTest::newRow("unbroken pairs") << "C53A03" << true << QByteArray("\xC5\x3A\x03");
    QTest::newRow("not a digit") << "zz1" << false << QByteArray();
    QTest::newRow("an odd digit at the end") << "C53" << false << QByteArray();
    // A three-digit part refuses the whole text, not just that part.
    QTest::newRow("three digits in a part") << "C5 3A0" << false << QByteArray();
    QTest::newRow("a prefix") << "0xC5" << false << QByteArray();
    QTest::newRow("nothing") << "  " << false << QByteArray();
}

// What must go out exactly is read whole or not at all.
void tst_HexText::exactReading()
{
    QFETCH(QString, text);
    QFETCH(bool, read);
    QFETCH(QByteArray, bytes);
    // Preset to a marker so a refusal that leaves it alone is told apart from one that empties it.
    QByteArray got("untouched");
    QCOMPARE(HexText::readBytesExactly(text, got), read);
    QCOMPARE(got, read ? bytes : QByteArray("untouched"));
}

QTEST_GUILESS_MAIN(tst_HexText)
#include "tst_HexText.moc"
