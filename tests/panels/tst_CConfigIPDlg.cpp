/*
 * Tests the net setting dialog for one card: three dotted-address editors (address, mask,
 * gateway), each built from part editors, plus disabled port and MAC fields. setConfig fills the
 * form, and config() reads it back with the alias always empty. isInputValid and invalidReason
 * decide whether OK closes the dialog. When OK is refused, the dialog stays open and shows the
 * reason in reasonLabel; setSettingsRequired decides whether an empty mask and gateway are
 * refused. Modal runs are driven by onNextModal callbacks that click buttons found by their text.
 */
#include "ModalDialog.h"
#include "panels/CConfigIPDlg.h"
#include "widgets/CIPEdit.h"
#include "widgets/CIpPartEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

IpCardInfo sampleCard()
{
    IpCardInfo c;
    c.ip = "192.168.1.168";
    c.port = "6800";
    c.subnet = "255.255.255.0";
    c.gateway = "192.168.1.1";
    c.mac = "00-0A-35-01-02-03";
    c.alias = "Hall";
    return c;
}

QStringList fields(const IpCardInfo &c)
{
    return {c.ip, c.port, c.subnet, c.gateway, c.mac, c.alias};
}

// Address, mask and gateway, in form order.
QList<CIPEdit *> addressEditors(QWidget *dialog)
{
    return dialog->findChildren<CIPEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

QList<QLineEdit *> plainFields(QWidget *dialog)
{
    // Only direct children are collected, so any line edits nested inside the address editors are
    // left out; this leaves the port and MAC fields.
    return dialog->findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class tst_CConfigIPDlg : public QObject
{
    Q_OBJECT

private slots:
    void showsTheCardAndReturnsItWithoutAlias();
    void addressesThatAreNotDottedShowEmpty();
    void okChecksTheThreeAddresses_data();
    void okChecksTheThreeAddresses();
    void maskAndGatewayWaitUntilWritten_data();
    void maskAndGatewayWaitUntilWritten();
    void cancelRejects();
};

void tst_CConfigIPDlg::showsTheCardAndReturnsItWithoutAlias()
{
    CConfigIPDlg d;
    QCOMPARE(d.windowTitle(), QString("Net Setting"));
    QStringList labels;
    for (QLabel *l : d.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (l->objectName() != "reasonLabel")
            labels << l->text();
    // reasonLabel is excluded by name, and the remaining labels must read in form order.
    QCOMPARE(labels, (QStringList{"IP", "Port", "Subnet mask", "Gateway", "MAC"}));
    QVERIFY(button(&d, "OK"));
    QVERIFY(button(&d, "Cancel"));

    // Fields start empty; a mask or gateway left out reads empty.
    QCOMPARE(fields(d.config()), (QStringList{"...", "", "", "", "", ""}));

    // sampleCard carries the alias "Hall", but config() below returns an empty alias.
    d.setConfig(sampleCard());
    QCOMPARE(fields(d.config()), (QStringList{"192.168.1.168", "6800", "255.255.255.0", "192.168.1.1",
                                              "00-0A-35-01-02-03", ""}));
    // Port and MAC are shown but cannot be edited.
    const QList<QLineEdit *> plain = plainFields(&d);
    QCOMPARE(plain.size(), 2);
    for (QLineEdit *f : plain)
        QVERIFY(!f->isEnabled());
    QCOMPARE(plain.at(0)->maximumWidth(), 68);
}

void tst_CConfigIPDlg::addressesThatAreNotDottedShowEmpty()
{
    CConfigIPDlg d;
    d.setConfig(sampleCard());
    IpCardInfo odd = sampleCard();
    odd.ip = "host.example";
    // A full card is shown first, so this second setConfig proves the fields are overwritten. The
    // one-dot address reads "..." and the three-number gateway reads empty, while the mask keeps
    // its value; with those two gone, the input is invalid.
    odd.gateway = "192.168.1";
    d.setConfig(odd);
    QCOMPARE(d.config().ip, QString("..."));
    QCOMPARE(d.config().subnet, QString("255.255.255.0"));
    QCOMPARE(d.config().gateway, QString());
    QVERIFY(!d.isInputValid());
}

void tst_CConfigIPDlg::okChecksTheThreeAddresses_data()
{
    QTest::addColumn<int>("editor");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("reason"); // shown in the dialog while it stays open
    // editor picks address, mask or gateway (-1 clears nothing) and number the part to clear. Only
    // a cleared fourth part is accepted.
    QTest::newRow("complete") << -1 << -1 << true << QString();
    QTest::newRow("address, last number empty") << 0 << 3 << true << QString();
    QTest::newRow("mask, last number empty") << 1 << 3 << true << QString();
    QTest::newRow("gateway, last number empty") << 2 << 3 << true << QString();
    const QString address = "The address is missing a number.";
    QTest::newRow("address, first number empty") << 0 << 0 << false << address;
    QTest::newRow("address, second number empty") << 0 << 1 << false << address;
    QTest::newRow("address, third number empty") << 0 << 2 << false << address;
    QTest::newRow("mask, first number empty") << 1 << 0 << false << "The subnet mask is missing a number.";
    QTest::newRow("gateway, third number empty") << 2 << 2 << false << "The gateway is missing a number.";
}

void tst_CConfigIPDlg::okChecksTheThreeAddresses()
{
    QFETCH(int, editor);
    QFETCH(int, number);
    QFETCH(bool, accepted);
    CConfigIPDlg d;
    d.setConfig(sampleCard());
    if (editor >= 0)
        addressEditors(&d).at(editor)->findChildren<CIpPartEdit *>().at(number)->clear();

    bool stayedOpen = false;
    QString shownReason;
    onNextModal([&](QWidget *modal) {
        // The click runs inside the modal loop, so isVisible right after it shows whether OK
        // closed the dialog. A refused dialog is cancelled so that exec can return.
        QTest::mouseClick(button(modal, "OK"), Qt::LeftButton);
        stayedOpen = modal->isVisible();
        auto *reason = modal->findChild<QLabel *>("reasonLabel");
        if (reason && reason->isVisible())
            shownReason = reason->text();
        if (stayedOpen)
            QTest::mouseClick(button(modal, "Cancel"), Qt::LeftButton);
    });
    const int result = d.exec();
    QCOMPARE(result == QDialog::Accepted, accepted);
    QCOMPARE(stayedOpen, !accepted);
    QTEST(shownReason, "reason");
    // invalidReason must equal the text shown, which stays empty when the dialog was accepted.
    QCOMPARE(d.invalidReason(), shownReason);
    // An accepted mask with its last part cleared keeps the trailing dot: "255.255.255.".
    if (editor == 1 && accepted)
        QCOMPARE(d.config().subnet, QString("255.255.255."));
}

// A card for the list needs its address and port; its mask and gateway only once "Setting"
// writes them to the device. A half-typed one is refused either way.
void tst_CConfigIPDlg::maskAndGatewayWaitUntilWritten_data()
{
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("reason");
    const QString noMask = "The subnet mask is missing a number.";
    const QString noGateway = "The gateway is missing a number.";
    // When settings are not required, an empty mask or gateway passes but a partly typed one does
    // not; when they are required, both must be whole.
    QTest::newRow("listed, both empty") << false << "" << "" << QString();
    QTest::newRow("listed, mask only") << false << "255.255.0.0" << "" << QString();
    QTest::newRow("listed, half a mask") << false << "255.255" << "" << noMask;
    QTest::newRow("listed, half a gateway") << false << "" << "10" << noGateway;
    QTest::newRow("written, both empty") << true << "" << "" << noMask;
    QTest::newRow("written, gateway empty") << true << "255.255.0.0" << "" << noGateway;
    QTest::newRow("written, both whole") << true << "255.255.0.0" << "10.1.0.1" << QString();
}

void tst_CConfigIPDlg::maskAndGatewayWaitUntilWritten()
{
    QFETCH(bool, written);
    QFETCH(QString, mask);
    QFETCH(QString, gateway);
    CConfigIPDlg d;
    // Mask and gateway are cleared before setConfig, so only the parts typed below fill them.
    d.setSettingsRequired(written);
    IpCardInfo card = sampleCard();
    card.subnet.clear();
    card.gateway.clear();
    d.setConfig(card);
    const QList<CIPEdit *> editors = addressEditors(&d);
    // SkipEmptyParts turns "" into no parts and "255.255" into two, leaving the remaining parts of
    // that editor empty.
    const QStringList typed[] = {mask.split('.', Qt::SkipEmptyParts), gateway.split('.', Qt::SkipEmptyParts)};
    for (int field = 0; field < 2; ++field) {
        const QList<CIpPartEdit *> parts = editors.at(field + 1)->findChildren<CIpPartEdit *>();
        for (int i = 0; i < typed[field].size(); ++i)
            parts.at(i)->setText(typed[field].at(i));
    }
    QTEST(d.invalidReason(), "reason");
    // Refused rows stop after the reason check; valid ones must read back exactly what was typed.
    if (!d.isInputValid())
        return;
    QCOMPARE(d.config().subnet, mask); // left out: empty, not "..."
    QCOMPARE(d.config().gateway, gateway);
}

void tst_CConfigIPDlg::cancelRejects()
{
    CConfigIPDlg d;
    d.setConfig(sampleCard());
    // Cancel is pressed once exec has shown the dialog, and exec must return Rejected.
    onNextModal([&](QWidget *modal) { QTest::mouseClick(button(modal, "Cancel"), Qt::LeftButton); });
    QCOMPARE(d.exec(), int(QDialog::Rejected));
}

QTEST_MAIN(tst_CConfigIPDlg)
#include "tst_CConfigIPDlg.moc"
