// The pairing dialog over a service listening on loopback: it shows a six-digit code that the
// service then takes once, the page's address, a QR code that reads back as that address, and
// says why a tablet cannot reach a service that listens on this computer only.
#include "QrReader.h"
#include "ScratchDir.h"
#include "panels/CPairDialog.h"
#include "protocol/protocoladapter.h"
#include "service/MatrixService.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

class tst_CPairDialog : public QObject
{
    Q_OBJECT

private slots:
    void showsACodeTheServiceTakesOnce();
    void newCodeReplacesTheShownOne();
    void saysWhenRemoteControlIsNotOpen();

private:
    static QString shown(const CPairDialog &dialog, const char *name)
    {
        auto *label = dialog.findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("(no label %1)").arg(QLatin1String(name));
    }
    static QString digits(const CPairDialog &dialog) { return shown(dialog, "pairCode").remove(u' '); }
};

namespace {

ServiceOptions loopbackWeb()
{
    ServiceOptions options;
    options.videohubPort = 0;
    options.controlPort = 0;
    options.httpPort = 0;
    options.serveHttp = true;
    options.advertise = false;
    options.localSocketName = QStringLiteral("pair-dialog-test.sock");
    return options;
}

} // namespace

void tst_CPairDialog::showsACodeTheServiceTakesOnce()
{
    ScratchDir dir;
    protocoladapter device;
    MatrixService service(device, QStringLiteral("panel"));
    QVERIFY2(service.startListening(loopbackWeb()), qPrintable(service.errors().join(QLatin1Char('\n'))));
    CPairDialog dialog(service);
    dialog.offerCode();

    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{3} \\d{3}$")).match(shown(dialog, "pairCode")).hasMatch(),
             qPrintable(shown(dialog, "pairCode")));
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(service.webPort());
    QCOMPARE(shown(dialog, "pairUrl"), url);
    auto *qr = dialog.findChild<QLabel *>(QStringLiteral("pairQr"));
    QVERIFY(qr && !qr->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(readQrCode(qr->pixmap(Qt::ReturnByValue).toImage()), url.toUtf8());
    QVERIFY2(shown(dialog, "pairTime").contains(QLatin1String("5:00")) || shown(dialog, "pairTime").contains(QLatin1String("4:59")),
             qPrintable(shown(dialog, "pairTime")));
    QVERIFY2(shown(dialog, "pairNote").contains(QLatin1String("this computer only")), qPrintable(shown(dialog, "pairNote")));

    PairingCodes &codes = service.pairing().pairingCodes();
    QCOMPARE(codes.redeem(digits(dialog)), PairingCodes::Outcome::Paired);
    QCOMPARE(codes.redeem(digits(dialog)), PairingCodes::Outcome::Wrong);
}

void tst_CPairDialog::newCodeReplacesTheShownOne()
{
    ScratchDir dir;
    protocoladapter device;
    MatrixService service(device, QStringLiteral("panel"));
    QVERIFY(service.startListening(loopbackWeb()));
    CPairDialog dialog(service);
    dialog.offerCode();
    const QString first = digits(dialog);
    auto *again = dialog.findChild<QPushButton *>(QStringLiteral("pairNewButton"));
    QVERIFY(again);
    // A new code may repeat the old digits by chance (one in a million): try until it differs.
    for (int i = 0; i < 5 && digits(dialog) == first; ++i)
        again->click();
    QVERIFY(digits(dialog) != first);
    // Both stay good until used or expired: a tablet may be typing the first one.
    PairingCodes &codes = service.pairing().pairingCodes();
    QCOMPARE(codes.redeem(digits(dialog)), PairingCodes::Outcome::Paired);
    QCOMPARE(codes.redeem(first), PairingCodes::Outcome::Paired);
}

void tst_CPairDialog::saysWhenRemoteControlIsNotOpen()
{
    ScratchDir dir;
    protocoladapter device;
    MatrixService service(device, QStringLiteral("panel"));
    CPairDialog dialog(service);
    dialog.offerCode();
    QVERIFY2(shown(dialog, "pairNote").contains(QLatin1String("Remote control is not open")), qPrintable(shown(dialog, "pairNote")));
}

QTEST_MAIN(tst_CPairDialog)
#include "tst_CPairDialog.moc"
