// The serial link on a pseudo-terminal: a port another program holds is named as in use, not as a
// permission the user lacks. The holder is a second open with its lock, as another serial program
// (or a second matrixctl) makes it.
#include "PtyPair.h"
#include "protocol/SerialLink.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QtTest>

class tst_SerialLink : public QObject
{
    Q_OBJECT

private slots:
    void aPortHeldByAnotherProgramIsInUse();
};

void tst_SerialLink::aPortHeldByAnotherProgramIsInUse()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    QSerialPort holder(pty.slaveName());
    QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));

    SerialLink link;
    QSignalSpy failed(&link, &DeviceLink::openFailed);
    QSignalSpy opened(&link, &DeviceLink::opened);
    link.open({pty.slaveName(), 9600});
    QVERIFY(failed.size() == 1 || failed.wait());
    QCOMPARE(opened.size(), 0);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("%1 is in use by another program").arg(pty.slaveName()));

    holder.close(); // once it is let go, the port opens
    link.open({pty.slaveName(), 9600});
    QVERIFY(opened.size() == 1 || opened.wait());
    link.close();
}

QTEST_GUILESS_MAIN(tst_SerialLink)
#include "tst_SerialLink.moc"
