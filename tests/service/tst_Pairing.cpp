// Pairing a tablet: a code works once and for five minutes, wrong guesses void the open codes,
// and the QR code of the page's address reads back as that address, both as an image and as the
// terminal's half blocks (read by zbarimg, an independent reader).
#include "QrReader.h"
#include "service/PairingCodes.h"
#include "service/QrCode.h"

#include <QImage>
#include <QtTest>

class tst_Pairing : public QObject
{
    Q_OBJECT

private slots:
    void aCodeWorksOnce();
    void aCodeExpiresAfterFiveMinutes();
    void wrongGuessesVoidOpenCodes();
    void openCodesAreBounded();
    void qrCodeReadsBack_data();
    void qrCodeReadsBack();
    void tooLongTextGivesNoCode();

private:
    qint64 clockMs = 1000;
    PairingCodes::Clock clock() { return [this] { return clockMs; }; }
};

void tst_Pairing::aCodeWorksOnce()
{
    PairingCodes codes(clock());
    const PairingCodes::Code code = codes.issue();
    QCOMPARE(code.digits.size(), PairingCodes::Digits);
    QVERIFY(std::all_of(code.digits.cbegin(), code.digits.cend(), [](QChar c) { return c.isDigit(); }));
    QCOMPARE(code.expiresAt, clockMs + PairingCodes::ValidMs);
    QCOMPARE(codes.redeem(code.digits), PairingCodes::Outcome::Paired);
    QCOMPARE(codes.redeem(code.digits), PairingCodes::Outcome::Wrong); // one device only
    QCOMPARE(codes.openCount(), 0);
}

void tst_Pairing::aCodeExpiresAfterFiveMinutes()
{
    PairingCodes codes(clock());
    const QString early = codes.issue().digits;
    const QString late = codes.issue().digits;
    clockMs += PairingCodes::ValidMs - 1;
    QCOMPARE(codes.redeem(early), PairingCodes::Outcome::Paired);
    clockMs += 1;
    QCOMPARE(codes.redeem(late), PairingCodes::Outcome::Wrong);
    QCOMPARE(codes.openCount(), 0);
}

void tst_Pairing::wrongGuessesVoidOpenCodes()
{
    PairingCodes codes(clock());
    const QString code = codes.issue().digits;
    const QString wrong = code == QLatin1String("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
    for (int i = 1; i < PairingCodes::MaxWrongTries; ++i)
        QCOMPARE(codes.redeem(wrong), PairingCodes::Outcome::Wrong);
    QCOMPARE(codes.redeem(wrong), PairingCodes::Outcome::Voided);
    QCOMPARE(codes.redeem(code), PairingCodes::Outcome::Wrong); // the right code came too late
    // A new code starts a new count.
    const QString fresh = codes.issue().digits;
    QCOMPARE(codes.redeem(fresh), PairingCodes::Outcome::Paired);
}

void tst_Pairing::openCodesAreBounded()
{
    PairingCodes codes(clock());
    const QString first = codes.issue().digits;
    QStringList later;
    for (int i = 0; i < PairingCodes::MaxOpen; ++i)
        later << codes.issue().digits;
    QCOMPARE(codes.openCount(), PairingCodes::MaxOpen);
    QCOMPARE(codes.redeem(first), PairingCodes::Outcome::Wrong); // the oldest gave way
    for (const QString &code : later)
        QCOMPARE(codes.redeem(code), PairingCodes::Outcome::Paired);
}

namespace {

constexpr int Scale = 6;

// Light where the code is light, the quiet zone included, scaled up for the reader.
QImage imageOf(const QrCode &code)
{
    const int side = (code.size() + 2 * QrCode::QuietZone) * Scale;
    QImage image(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, code.dark(x / Scale - QrCode::QuietZone, y / Scale - QrCode::QuietZone) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

// The terminal's text as a screen shows it: each character two rows, a block light.
QImage imageOf(const QString &text)
{
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    const int width = lines.value(0).size();
    QImage image(width * Scale, lines.size() * 2 * Scale, QImage::Format_Grayscale8);
    image.fill(Qt::black);
    for (int line = 0; line < lines.size(); ++line)
        for (int x = 0; x < lines.at(line).size(); ++x) {
            const QChar c = lines.at(line).at(x);
            const bool top = c == QChar(0x2580) || c == QChar(0x2588);
            const bool bottom = c == QChar(0x2584) || c == QChar(0x2588);
            for (int dy = 0; dy < 2 * Scale; ++dy)
                for (int dx = 0; dx < Scale; ++dx)
                    if (dy < Scale ? top : bottom)
                        image.setPixel(x * Scale + dx, line * 2 * Scale + dy, qRgb(255, 255, 255));
        }
    return image;
}

} // namespace

void tst_Pairing::qrCodeReadsBack_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("address") << QByteArray("http://192.168.1.168:8080/");
    QTest::newRow("IPv6 and a long path") << QByteArray("http://[fd00::1234:5678]:8080/?pair=1&lang=zh-TW#signin-with-a-longer-tail");
}

void tst_Pairing::qrCodeReadsBack()
{
    QFETCH(QByteArray, text);
    const QrCode code = QrCode::encode(text);
    QVERIFY(!code.isNull());
    QCOMPARE(readQrCode(imageOf(code)), text);
    const QString terminal = code.toText();
    QCOMPARE(terminal.count(u'\n'), (code.size() + 2 * QrCode::QuietZone + 1) / 2);
    QCOMPARE(readQrCode(imageOf(terminal)), text);
}

void tst_Pairing::tooLongTextGivesNoCode()
{
    const QrCode code = QrCode::encode(QByteArray(8000, 'a'));
    QVERIFY(code.isNull());
    QVERIFY(code.toText().isEmpty());
}

QTEST_GUILESS_MAIN(tst_Pairing)
#include "tst_Pairing.moc"
