// Serial ports under the names Linux users know: stable names from a by-id folder (a scratch one,
// holding links to real pseudo-terminals), device files otherwise, and what keeps a user from a
// port. Permission cases run as "nobody" when the suite runs as root.
#include "FileMode.h"
#include "PtyPair.h"
#include "StableNameFolder.h"
#include "Unprivileged.h"
#include "protocol/SerialPortNames.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A list of ports goes into a data column, so it needs a metatype.
Q_DECLARE_METATYPE(QList<SerialPortName>)

namespace {

using Links = QMap<QString, QString>;

// Description and maker default to empty, as for a port the system does not describe.
SerialPortName port(const QString &name, const QString &device, const QString &description = QString(),
                    const QString &maker = QString())
{
    return SerialPortName{name, device, description, maker};
}

// Each port becomes name|device|description|manufacturer, so rows compare as plain text lines.
QStringList fields(const QList<SerialPortName> &ports)
{
    QStringList lines;
    for (const SerialPortName &p : ports)
        lines << QStringList{p.name, p.device, p.description, p.manufacturer}.join('|');
    return lines;
}

} // namespace

class tst_SerialPortNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void named_data();
    void named();
    void availableListsStableNamesOfCharacterDevices();
    void stableName_data();
    void stableName();
    void access_data();
    void access();

private:
    // Made in initTestCase, after the pseudo-terminals are known to be valid.
    std::unique_ptr<StableNameFolder> folder;
    PtyPair first;
    PtyPair second;
    // Holds the targets of the two links that are not serial ports.
    QTemporaryDir scratch;
    QString firstLink;
    QString secondLink;
};

void tst_SerialPortNames::initTestCase()
{
    QVERIFY(first.isValid());
    QVERIFY(second.isValid());
    // The group comes into play only when the suite runs as root; the access cases rely on it.
    QVERIFY(FileMode::giveGroupWhenRoot(first.slaveName(), "tty"));
    QVERIFY(scratch.isValid());
    folder = std::make_unique<StableNameFolder>();
    QVERIFY(folder->isValid());
    firstLink = folder->link("usb-Maker_Adapter_A1-if00-port0", first.slaveName());
    secondLink = folder->link("usb-Maker_Adapter_B2-if00-port0", second.slaveName());
    QVERIFY(!firstLink.isEmpty());
    QVERIFY(!secondLink.isEmpty());
    // Not serial ports: a link to a plain file and a link that leads nowhere.
    QFile plain(scratch.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    // A link to a plain file must exist so the listing can be checked to leave it out.
    QVERIFY(!folder->link("usb-Plain_File-if00", plain.fileName()).isEmpty());
    // A link whose target was never made.
    QVERIFY(!folder->link("usb-Gone-if00", scratch.filePath("gone")).isEmpty());
}

void tst_SerialPortNames::named_data()
{
    QTest::addColumn<QList<SerialPortName>>("system");
    QTest::addColumn<Links>("links");
    QTest::addColumn<QStringList>("expected");
    const SerialPortName usb = port("/dev/ttyUSB0", "/dev/ttyUSB0", "FT232R USB UART", "FTDI");
    const SerialPortName acm = port("/dev/ttyACM0", "/dev/ttyACM0", "Board", "Maker");
    const QString usbLink = "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0";

    QTest::newRow("no stable names") << QList<SerialPortName>{usb, acm} << Links()
                                     << QStringList{"/dev/ttyUSB0|/dev/ttyUSB0|FT232R USB UART|FTDI",
                                                    "/dev/ttyACM0|/dev/ttyACM0|Board|Maker"};
    // The stable name replaces the name but keeps the description and maker the system gave the
    // device.
    QTest::newRow("stable name stands for the device")
        << QList<SerialPortName>{usb, acm} << Links{{usbLink, "/dev/ttyUSB0"}}
        << QStringList{usbLink + "|/dev/ttyUSB0|FT232R USB UART|FTDI", "/dev/ttyACM0|/dev/ttyACM0|Board|Maker"};
    // A linked device the system does not list follows the listed ones, with empty description and
    // maker.
    QTest::newRow("device the system does not list")
        << QList<SerialPortName>{acm} << Links{{usbLink, "/dev/pts/7"}}
        << QStringList{"/dev/ttyACM0|/dev/ttyACM0|Board|Maker", usbLink + "|/dev/pts/7||"};
    // Two links to one device give one entry, under /by-id/a, which comes first in the map's key
    // order.
    QTest::newRow("two names, one device: listed once")
        << QList<SerialPortName>{} << Links{{"/by-id/a", "/dev/pts/7"}, {"/by-id/b", "/dev/pts/7"}}
        << QStringList{"/by-id/a|/dev/pts/7||"};
    QTest::newRow("nothing") << QList<SerialPortName>{} << Links() << QStringList();
}

void tst_SerialPortNames::named()
{
    QFETCH(QList<SerialPortName>, system);
    QFETCH(Links, links);
    QTEST(fields(SerialPortNames::named(system, links)), "expected");
}

void tst_SerialPortNames::availableListsStableNamesOfCharacterDevices()
{
    const QStringList listed = fields(SerialPortNames::available());
    // The pseudo-terminals carry no description or maker, so both trailing fields are empty.
    QVERIFY2(listed.contains(firstLink + "|" + first.slaveName() + "||"), qPrintable(listed.join('\n')));
    QVERIFY2(listed.contains(secondLink + "|" + second.slaveName() + "||"), qPrintable(listed.join('\n')));
    for (const QString &line : listed) {
        QVERIFY2(!line.contains("Plain_File") && !line.contains("Gone"), qPrintable(line));
        // Every device is listed once, under one name.
        QCOMPARE(listed.filter("|" + line.section('|', 1, 1) + "|").size(), 1);
    }
}

void tst_SerialPortNames::stableName_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    // A device file with a stable name is given that name.
    QTest::newRow("device file") << first.slaveName() << firstLink;
    QTest::newRow("the stable name itself") << secondLink << secondLink;
    QTest::newRow("device without one") << "/dev/null" << "/dev/null";
    QTest::newRow("missing port") << "/dev/ttyUSB97" << "/dev/ttyUSB97";
    // A bare name is not completed to a path under /dev.
    QTest::newRow("bare name of a missing port") << "ttyUSB97" << "ttyUSB97";
    // Nothing in gives nothing out.
    QTest::newRow("nothing") << QString() << QString();
}

void tst_SerialPortNames::stableName()
{
    QFETCH(QString, given);
    QTEST(SerialPortNames::stableName(given), "expected");
}

// The pseudo-terminal's group may read and write only in the "group" row; joining it is then the
// advice (the suite's user, or "nobody", is not in the terminals' group).
void tst_SerialPortNames::access_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("throughStableName");
    QTest::addColumn<bool>("denied");
    QTest::addColumn<bool>("groupAdvised");
    QTest::newRow("read and write for all") << 0666 << false << false << false;
    QTest::newRow("none for anyone") << 0000 << false << true << false;
    // Only the group may read and write, so joining it is advised.
    QTest::newRow("group may read and write") << 0060 << false << true << true;
    // Joining a group that may only read would still leave writing denied, so nothing is advised.
    QTest::newRow("group may only read") << 0040 << false << true << false;
    // Given the stable name, the device behind it is judged, and the group advice holds the same.
    QTest::newRow("group may, by stable name") << 0060 << true << true << true;
}

void tst_SerialPortNames::access()
{
    QFETCH(int, mode);
    QFETCH(bool, throughStableName);
    QFETCH(bool, groupAdvised);
    // The mode is changed on the device file itself for this case.
    FileMode changed(first.slaveName(), mode_t(mode));
    QVERIFY(changed.isValid());
    SerialPortAccess result;
    {
        // Only the access check runs as the lesser user; the mode change and the checks below do
        // not.
        Unprivileged asNobody;
        result = SerialPortNames::access(throughStableName ? firstLink : first.slaveName());
    }
    QTEST(result.denied, "denied");
    // Even through the stable name, the device reported is the file the link leads to.
    QCOMPARE(result.device, first.slaveName());
    QCOMPARE(result.group, groupAdvised ? QFileInfo(first.slaveName()).group() : QString());
    if (groupAdvised)
        QVERIFY(!result.group.isEmpty());
}

QTEST_GUILESS_MAIN(tst_SerialPortNames)
#include "tst_SerialPortNames.moc"
