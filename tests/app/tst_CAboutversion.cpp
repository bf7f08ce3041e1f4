/*
 * Tests the version dialog: its fixed look, a notice label that starts hidden, and an entry that
 * reveals the notice when the code provisioned in AppConfig.ini is typed and confirmed with Enter.
 * The two label helpers tell the labels apart only by comparing their text with the version
 * string. Each access-code row writes its file into a fresh scratch folder before the dialog is
 * built, then drives the dialog through onNextModal while exec() is running.
 */
#include "BuildInfo.h"
#include "ModalDialog.h"
#include "ScratchDir.h"
#include "app/CAboutversion.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// The exact text the version label shows; the two helpers below tell the labels apart by it.
const QString VersionText = "MATRIX switcher System V1.2";

QLabel *versionLabel(CAboutversion &d)
{
    for (QLabel *label : d.findChildren<QLabel *>())
        if (label->text() == VersionText)
            return label;
    return nullptr;
}

// Returns the first label whose text is anything but the version string, which these tests take as
// the notice; nullptr if every label matches.
QLabel *noticeLabel(CAboutversion &d)
{
    for (QLabel *label : d.findChildren<QLabel *>())
        if (label->text() != VersionText)
            return label;
    return nullptr;
}

} // namespace

class tst_CAboutversion : public QObject
{
    Q_OBJECT

private slots:
    void looksAsBuilt();
    void accessCode_data();
    void accessCode();
    void noticeStaysOnceShown();
};

void tst_CAboutversion::looksAsBuilt()
{
    CAboutversion d;
    QCOMPARE(d.windowTitle(), QString("Version"));
    QCOMPARE(d.size(), QSize(340, 120));
    // Equal minimum and maximum sizes keep the dialog fixed at 340 by 120.
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QVERIFY(versionLabel(d));
    // The dialog shows the build's one version, the one the programs' --version print.
    QCOMPARE(versionLabel(d)->text().section(" V", -1), QString(BuildInfo::Version));
    QVERIFY(noticeLabel(d));
    QVERIFY(!noticeLabel(d)->text().isEmpty());
    QVERIFY(noticeLabel(d)->isHidden());
    auto *entry = d.findChild<QLineEdit *>();
    QVERIFY(entry);
    QCOMPARE(entry->maximumWidth(), 120);
    // Masking drops any vertical flag, so only the horizontal centring is compared.
    QCOMPARE(entry->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

void tst_CAboutversion::accessCode_data()
{
    QTest::addColumn<QByteArray>("appConfig"); // empty: no file
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<bool>("shown");

    // In these rows the code must match exactly: a different letter case, a blank at either end or
    // a prefix all fail, and nothing shows without Enter.
    const QByteArray provisioned = "[General]\nlangType=2\naboutCode=plexunlocker\n";
    QTest::newRow("the code and Enter") << provisioned << "plexunlocker" << true << true;
    QTest::newRow("the code without Enter") << provisioned << "plexunlocker" << false << false;
    QTest::newRow("another letter case") << provisioned << "Plexunlocker" << true << false;
    QTest::newRow("leading blank") << provisioned << " plexunlocker" << true << false;
    QTest::newRow("trailing blank") << provisioned << "plexunlocker " << true << false;
    QTest::newRow("a part of it") << provisioned << "plexunlock" << true << false;
    QTest::newRow("empty entry") << provisioned << "" << true << false;

    // The code is the provisioned one, not one built into the program.
    const QByteArray other = "[General]\naboutCode=Another-Code\n";
    QTest::newRow("another provisioned code") << other << "Another-Code" << true << true;
    QTest::newRow("the usual code against another") << other << "plexunlocker" << true << false;

    // Without a code nothing unlocks the notice, not even an empty entry.
    QTest::newRow("no file") << QByteArray() << "plexunlocker" << true << false;
    QTest::newRow("no file, empty entry") << QByteArray() << "" << true << false;
    QTest::newRow("no key") << QByteArray("[General]\nlangType=0\n") << "plexunlocker" << true << false;
    QTest::newRow("empty key, empty entry") << QByteArray("[General]\naboutCode=\n") << "" << true << false;
}

void tst_CAboutversion::accessCode()
{
    QFETCH(QByteArray, appConfig);
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    ScratchDir scratch;
    // An empty appConfig writes no file at all, which gives the rows that have no code.
    if (!appConfig.isEmpty())
        QVERIFY(scratch.write("AppConfig.ini", appConfig));

    CAboutversion d;
    bool noticeShown = false;
    bool stillOpen = false;
    QString entryText;
    onNextModal([&](QWidget *modal) {
        QCOMPARE(modal, &d);
        auto *entry = d.findChild<QLineEdit *>();
        QTest::keyClicks(entry, typed);
        if (enter)
            QTest::keyClick(entry, Qt::Key_Return);
        // The results are read inside the callback, before Escape closes the dialog and its
        // visibility stops telling anything.
        noticeShown = !noticeLabel(d)->isHidden();
        stillOpen = d.isVisible();
        entryText = entry->text();
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    QCOMPARE(d.exec(), int(QDialog::Rejected)); // it has no buttons; Escape closes it
    QTEST(noticeShown, "shown");
    QVERIFY(stillOpen); // Enter never closes the dialog
    QCOMPARE(entryText, typed); // a wrong code leaves the text as it is
}

void tst_CAboutversion::noticeStaysOnceShown()
{
    ScratchDir scratch;
    QVERIFY(scratch.write("AppConfig.ini", "[General]\naboutCode=plexunlocker\n"));
    CAboutversion d;
    auto *entry = d.findChild<QLineEdit *>();
    QTest::keyClicks(entry, "plexunlocker");
    QTest::keyClick(entry, Qt::Key_Enter); // the keypad's Enter counts as well
    QVERIFY(!noticeLabel(d)->isHidden());
    // Once shown, the notice must survive a cleared entry and a wrong code confirmed with Return.
    entry->clear();
    QTest::keyClicks(entry, "wrong");
    QTest::keyClick(entry, Qt::Key_Return);
    QVERIFY(!noticeLabel(d)->isHidden());
}

// Builds the application object and runs the private slots as test cases in declaration order.
QTEST_MAIN(tst_CAboutversion)
#include "tst_CAboutversion.moc"
