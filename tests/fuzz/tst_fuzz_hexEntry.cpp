// The hex entry parser against random text, and the hex display of random bytes. What reads as a
// base-16 number gives its low byte, everything else is skipped, and nothing else comes out.
#include "FuzzInput.h"
#include "protocol/HexText.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

const QString HexDigits = QStringLiteral("0123456789abcdefABCDEF");
// Characters that can never be part of a number token: not base-16 digits, no sign, no "x" of a
// "0x" prefix, and not white space.
const QString JunkCharacters = QStringLiteral("ghijklmnopqrstuvwyzGHIJKLMNOPQRSTUVWYZ!\"#$%&'()*,./:;<=>?@[\\]^_`{|}~"
                                              "\u00e9\u4e2d\u00bf\ufffd");
// Everything QString::simplified() counts as white space, so every one of them separates tokens.
const QString Blanks = QStringLiteral(" \t\n\r\v\f\u00a0\u3000\u2028\u1680\u0085");

QString drawFrom(FuzzInput &in, const QString &characters, int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s.append(characters.at(in.number(0, characters.size() - 1)));
    return s;
}

// Tokens of three kinds joined by runs of white space, and the bytes they must give: a number of
// 1 to 16 digits gives its low byte; junk and numbers too large for 64 bits give nothing.
QString tokenText(FuzzInput &in, QByteArray &expected)
{
    QString text = drawFrom(in, Blanks, in.number(0, 2));
    const int tokens = in.number(0, 40);
    for (int t = 0; t < tokens; ++t) {
        const int kind = in.number(0, 9);
        if (kind < 6) {
            const QString digits = drawFrom(in, HexDigits, in.number(1, 16));
            expected.append(static_cast<char>(digits.right(2).toUInt(nullptr, 16)));
            text += digits;
        } else if (kind < 9) {
            QString junk = drawFrom(in, HexDigits, in.number(0, 4));
            junk.insert(in.number(0, junk.size()), drawFrom(in, JunkCharacters, in.number(1, 3)));
            text += junk;
        } else {
            text += drawFrom(in, QStringLiteral("123456789ABCDEF"), 1) + drawFrom(in, HexDigits, in.number(16, 40));
        }
        text += drawFrom(in, Blanks, in.number(1, 3));
    }
    return text;
}

int tokenCount(const QString &text)
{
    return text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts).size();
}

} // namespace

class tst_fuzz_hexEntry : public QObject
{
    Q_OBJECT

private slots:
    void tokensGiveExactlyTheirLowBytes();
    void anyTextParsesToBytesThatRoundTrip();
    void randomBytesRoundTripThroughTheDisplay();
    void nastyText_data();
    void nastyText();
};

void tst_fuzz_hexEntry::tokensGiveExactlyTheirLowBytes()
{
    const int rounds = FuzzInput::rounds(10000);
    for (int r = 0; r < rounds; ++r) {
        FuzzInput in(FuzzInput::baseSeed() + r);
        QByteArray expected;
        const QString text = tokenText(in, expected);
        QCOMPARE(HexText::hexStringToBytes(text).toHex(' '), expected.toHex(' '));
    }
}

void tst_fuzz_hexEntry::anyTextParsesToBytesThatRoundTrip()
{
    const int rounds = FuzzInput::rounds(10000);
    for (int r = 0; r < rounds; ++r) {
        FuzzInput in(FuzzInput::baseSeed() + r);
        const QString text = in.text(in.number(0, 300));
        const QByteArray bytes = HexText::hexStringToBytes(text);
        QVERIFY(bytes.size() <= tokenCount(text));
        QCOMPARE(HexText::hexStringToBytes(HexText::toHexString(bytes)), bytes);
    }
}

void tst_fuzz_hexEntry::randomBytesRoundTripThroughTheDisplay()
{
    static const QRegularExpression spacedPairs(QStringLiteral("^([0-9A-F]{2}( [0-9A-F]{2})*)?$"));
    const int rounds = FuzzInput::rounds(10000);
    for (int r = 0; r < rounds; ++r) {
        FuzzInput in(FuzzInput::baseSeed() + r);
        const QByteArray bytes = in.bytes(in.size(600, {1, 2, 7, 255}));
        const QString shown = HexText::toHexString(bytes);
        QVERIFY2(spacedPairs.match(shown).hasMatch(), qPrintable(shown.left(60)));
        QCOMPARE(shown.size(), bytes.isEmpty() ? 0 : 3 * bytes.size() - 1);
        QCOMPARE(HexText::hexStringToBytes(shown), bytes);
        // What an operator retypes in lower case with other spacing reads the same.
        QString retyped = shown.toLower();
        retyped.replace(QLatin1Char(' '), in.chance(50) ? QStringLiteral("\t ") : QStringLiteral("\n"));
        QCOMPARE(HexText::hexStringToBytes(retyped), bytes);
    }
}

void tst_fuzz_hexEntry::nastyText_data()
{
    QTest::addColumn<QString>("text");
    for (const auto &nasty : FuzzInput::nastyBytes()) {
        QTest::newRow(("latin-1 " + nasty.first).constData()) << QString::fromLatin1(nasty.second);
        QTest::newRow(("utf-8 " + nasty.first).constData()) << QString::fromUtf8(nasty.second);
    }
    QTest::newRow("lone surrogates") << QString(QVector<QChar>{QChar(0xd800), QChar(' '), QChar(0xdfff)}.constData(), 3);
    QTest::newRow("a megabyte of pairs") << QString(QStringLiteral("ff ")).repeated(350000);
    QTest::newRow("one endless number") << QString(100000, QLatin1Char('7'));
    QTest::newRow("signs and prefixes") << QStringLiteral("-1 +1 0x 0x1F 0X 0xx1 -0 +-1 x1 1x");
    QTest::newRow("only white space") << QString(Blanks).repeated(1000);
}

void tst_fuzz_hexEntry::nastyText()
{
    QFETCH(QString, text);
    const QByteArray bytes = HexText::hexStringToBytes(text);
    QVERIFY(bytes.size() <= tokenCount(text));
    QCOMPARE(HexText::hexStringToBytes(HexText::toHexString(bytes)), bytes);
}

QTEST_GUILESS_MAIN(tst_fuzz_hexEntry)
#include "tst_fuzz_hexEntry.moc"
