// One device, one name: a serial port however its path is spelled, a network card however its
// host is; different devices keep different names.
#include "PtyPair.h"
#include "ScratchDir.h"
#include "protocol/DeviceIdentity.h"

#include <QFile>
#include <QtTest>

class tst_DeviceIdentity : public QObject
{
    Q_OBJECT

private slots:
    void oneDeviceOneName_data();
    void oneDeviceOneName();
    void aSerialLineUnderAnyPathIsOne();
};

void tst_DeviceIdentity::oneDeviceOneName_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("a host name and its address") << "localhost:6800" << "127.0.0.1:6800" << true;
    QTest::newRow("the same address") << "127.0.0.1:6800" << "127.0.0.1:6800" << true;
    // A leading zero in the port must not make a second name.
    QTest::newRow("a port written with a leading zero") << "127.0.0.1:06800" << "127.0.0.1:6800" << true;
    QTest::newRow("another port") << "127.0.0.1:6800" << "127.0.0.1:6801" << false;
    QTest::newRow("another address") << "127.0.0.1:6800" << "127.0.0.2:6800" << false;
    QTest::newRow("two serial ports") << "/dev/null" << "/dev/zero" << false;
    // A name without a path stands for the port of that name under /dev.
    QTest::newRow("a bare port name is the port under /dev") << "null" << "/dev/null" << true;
    // A path with nothing behind it still gives a name, the same each time.
    QTest::newRow("a port not plugged in keeps its path") << "/dev/ttyUSB97" << "/dev/ttyUSB97" << true;
}

void tst_DeviceIdentity::oneDeviceOneName()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(DeviceIdentity::of(a) == DeviceIdentity::of(b), same);
    // No name may be empty, so two empty names cannot make a pair pass as equal.
    QVERIFY(!DeviceIdentity::of(a).isEmpty());
}

// A pseudo-terminal reached through a link, as /dev/serial/by-id names a USB adapter.
void tst_DeviceIdentity::aSerialLineUnderAnyPathIsOne()
{
    ScratchDir dir;
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString link = dir.filePath(QStringLiteral("by-id-adapter"));
    // The link sits in a scratch folder and points at the pseudo-terminal, as a by-id name points
    // at an adapter.
    QVERIFY(QFile::link(pty.slaveName(), link));
    // The link and the path it points at must give one name.
    QCOMPARE(DeviceIdentity::of(link), DeviceIdentity::of(pty.slaveName()));
    // And that name must differ from another device's.
    QVERIFY(DeviceIdentity::of(link) != DeviceIdentity::of(QStringLiteral("/dev/null")));
}

QTEST_GUILESS_MAIN(tst_DeviceIdentity)
#include "tst_DeviceIdentity.moc"
