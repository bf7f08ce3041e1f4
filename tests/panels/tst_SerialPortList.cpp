// The connection panel's serial port list: which names it offers (a table of given ports), the
// tooltips, and the real panel against pseudo-terminals linked from a scratch by-id folder: the
// stable name shown and saved, the ports listed once the panel is painted, the refresh entry, a
// typed path, and a port this user may not open.
// The adapter is one per process: the cases run in the order declared.
#include "DebugLines.h"
#include "ConnectFrameDriver.h"
#include "FileMode.h"
#include "PtyPair.h"
#include "ScratchDir.h"
#include "StableNameFolder.h"
#include "Unprivileged.h"
#include "panels/OperatorNotice.h"
#include "panels/SerialPortList.h"
#include "protocol/protocoladapter.h"
#include "settings/SettingsSnapshot.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Declared so that SerialPortName and lists of it can be columns in the data tables.
Q_DECLARE_METATYPE(SerialPortName)
Q_DECLARE_METATYPE(QList<SerialPortName>)

namespace {

// Builds a port from the name the list shows, the device file behind it, and an optional
// description and maker, as the toolTip rows use them.
SerialPortName port(const QString &name, const QString &device, const QString &description = QString(),
                    const QString &maker = QString())
{
    return SerialPortName{name, device, description, maker};
}

// All item texts in order, including the trailing "Refresh the list" entry.
QStringList entries(QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

} // namespace

// The cases share one adapter and, from showsTheSavedPortByItsStableName on, one panel. Later
// cases rely on the state that earlier ones leave behind.
class tst_SerialPortList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void offered_data();
    void offered();
    void toolTip_data();
    void toolTip();
    void listsThePortsOncePainted();
    void showsTheSavedPortByItsStableName();
    void refreshEntryReadsThePortsAgain();
    void typedPathOpens();
    void portThisUserMayNotUseIsExplained_data();
    void portThisUserMayNotUseIsExplained();
    void savesTheStableName();

private:
    void makePanel();
    void chooseEntry(int index);

    // Scratch folder holding UserData.ini, which the panel reads the saved port from and writes it
    // back to.
    ScratchDir dir;
    PtyPair first;
    PtyPair second;
    PtyPair third;
    // Holds the stable-name links that point at the pseudo-terminals' device files.
    std::unique_ptr<StableNameFolder> folder;
    // The stable name of the first pseudo-terminal, which is the port the panel is expected to
    // show as saved.
    QString firstLink;
    QString thirdLink; // linked from the start: a port only the system's listing shows
    // Owns the panel. It is deleted and remade whenever a new panel is needed, and it is set to
    // nullptr once the last case has destroyed it.
    QWidget *host = nullptr;
    CConnectFrame *panel = nullptr;
    // The driver that finds the port list and the serial connect button on the current panel.
    std::unique_ptr<ConnectFrameDriver> ui;
};

void tst_SerialPortList::initTestCase()
{
    showDebugLines(); // the suite checks the program's debug lines
    QVERIFY(dir.isValid());
    QVERIFY(first.isValid());
    QVERIFY(second.isValid());
    QVERIFY(third.isValid());
    // Gives the first device the tty group when running as root, so the "group may use it" advice
    // has a group to name.
    QVERIFY(FileMode::giveGroupWhenRoot(first.slaveName(), "tty"));
    folder = std::make_unique<StableNameFolder>();
    QVERIFY(folder->isValid());
    // link returns the path of the new link, or an empty string if it could not be made.
    firstLink = folder->link("usb-Maker_Adapter_A1-if00-port0", first.slaveName());
    QVERIFY(!firstLink.isEmpty());
    thirdLink = folder->link("usb-Maker_Adapter_C3-if00-port0", third.slaveName());
    QVERIFY(!thirdLink.isEmpty());
    // Saved as an older version did, by its device file.
    QSettings user(dir.filePath("UserData.ini"), QSettings::IniFormat);
    // Stores the device file rather than the link. The cases then check that the panel shows and
    // saves the link instead.
    user.setValue("Port", first.slaveName());
}

void tst_SerialPortList::cleanupTestCase()
{
    delete host;
}

void tst_SerialPortList::makePanel()
{
    // The previous panel is destroyed first, so only one panel is alive at a time.
    delete host;
    host = new QWidget;
    panel = showConnectFrame(host);
    ui = std::make_unique<ConnectFrameDriver>(panel);
    // The list is filled only after painting, so the window must be exposed before the check
    // below.
    QVERIFY(QTest::qWaitForWindowExposed(host));
    // The system's ports are read once the list has been painted.
    QComboBox *list = ui->portList();
    // thirdLink can come only from the system's listing, so seeing it proves the listing has run.
    // QTRY waits for it to arrive.
    QTRY_VERIFY2(entries(list).contains(thirdLink), qPrintable(entries(list).join('\n')));
}

// As the operator does: open the list and click the entry.
void tst_SerialPortList::chooseEntry(int index)
{
    // Opens the popup, waits for it to show, then clicks the centre of the item's rectangle in the
    // viewport. The popup closing shows the click was taken.
    QComboBox *list = ui->portList();
    list->showPopup();
    QAbstractItemView *view = list->view();
    QTRY_VERIFY(view->isVisible());
    const QRect rect = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTRY_VERIFY(!view->isVisible());
}

void tst_SerialPortList::offered_data()
{
    using Naming = SerialPortList::Naming;
    QTest::addColumn<int>("naming");
    QTest::addColumn<QList<SerialPortName>>("ports");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QStringList>("expected");
    QList<SerialPortName> windows;
    // Of these names the row expects COM3, com7, xCoM12 and |||4, in the given order. The saved
    // COM3 does not appear twice.
    for (const char *name : {"COM3", "ttyUSB0", "com7", "xCoM12", "cOm", "|||4"})
        windows << port(name, name);
    const QList<SerialPortName> linux = {port("/dev/serial/by-id/usb-A", "/dev/ttyUSB0"), port("/dev/ttyS0", "/dev/ttyS0")};
    QTest::newRow("windows names") << int(Naming::Windows) << windows << "COM3"
                                   << QStringList{"COM3", "com7", "xCoM12", "|||4"};
    // When no listed name is kept, COM1 is offered alone.
    QTest::newRow("windows, none matches") << int(Naming::Windows) << QList<SerialPortName>{port("ttyS0", "ttyS0")}
                                           << "ttyS0" << QStringList{"COM1"};
    QTest::newRow("device files, as named") << int(Naming::DeviceFiles) << linux << "/dev/ttyS0"
                                            << QStringList{"/dev/serial/by-id/usb-A", "/dev/ttyS0"};
    // A saved path that is not listed is appended after the listed ports.
    QTest::newRow("device files, saved path not present")
        << int(Naming::DeviceFiles) << linux << "/dev/serial/by-id/usb-B"
        << QStringList{"/dev/serial/by-id/usb-A", "/dev/ttyS0", "/dev/serial/by-id/usb-B"};
    QTest::newRow("device files, saved path only") << int(Naming::DeviceFiles) << QList<SerialPortName>()
                                                   << "/dev/ttyUSB3" << QStringList{"/dev/ttyUSB3"};
    // A saved Windows-style name is not added under device-file naming.
    QTest::newRow("device files, a Windows default is no path")
        << int(Naming::DeviceFiles) << linux << "COM1" << QStringList{"/dev/serial/by-id/usb-A", "/dev/ttyS0"};
    // Nothing listed and nothing saved gives an empty list, with no default.
    QTest::newRow("device files, none") << int(Naming::DeviceFiles) << QList<SerialPortName>() << QString()
                                        << QStringList();
}

void tst_SerialPortList::offered()
{
    QFETCH(int, naming);
    QFETCH(QList<SerialPortName>, ports);
    QFETCH(QString, saved);
    // The naming column is stored as an int and converted back to the enum here.
    QTEST(SerialPortList::offered(ports, saved, SerialPortList::Naming(naming)), "expected");
}

void tst_SerialPortList::toolTip_data()
{
    QTest::addColumn<SerialPortName>("port");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("adapter") << port("/dev/serial/by-id/usb-A", "/dev/ttyUSB0", "FT232R USB UART", "FTDI")
                             << QStringList{"/dev/ttyUSB0", "Description: FT232R USB UART", "Maker: FTDI"};
    // An empty maker leaves out the "Maker:" line.
    QTest::newRow("no maker") << port("/dev/ttyS0", "/dev/ttyS0", "Serial", "")
                              << QStringList{"/dev/ttyS0", "Description: Serial"};
    // An empty device file gives a single line saying the named port is missing.
    QTest::newRow("not present") << port("/dev/serial/by-id/usb-B", "")
                                 << QStringList{"/dev/serial/by-id/usb-B is not present now"};
}

void tst_SerialPortList::toolTip()
{
    QFETCH(SerialPortName, port);
    QTEST(SerialPortList::toolTip(port).split('\n'), "lines");
}

// The saved port is shown whatever the system lists, so the first frame does not wait for the
// listing: until the list is painted it holds the saved port alone.
void tst_SerialPortList::listsThePortsOncePainted()
{
    // The panel is only placed, not shown, so before painting the list holds the saved port under
    // its link plus the refresh entry.
    delete host;
    host = new QWidget;
    QComboBox *list = placeConnectFrame(host)->findChild<QComboBox *>("portList");
    QVERIFY(list);
    QCOMPARE(entries(list), QStringList({firstLink, "Refresh the list"}));
    QCOMPARE(list->currentText(), firstLink);

    // Showing the host paints the list, which starts the reading of the system's ports.
    host->show();
    QTRY_VERIFY2(entries(list).contains(thirdLink), qPrintable(entries(list).join('\n')));
    QCOMPARE(entries(list).constLast(), QString("Refresh the list"));
    QCOMPARE(list->currentText(), firstLink);
}

void tst_SerialPortList::showsTheSavedPortByItsStableName()
{
    // Builds the panel that the remaining cases keep using through ui.
    makePanel();
    QComboBox *list = ui->portList();
    QCOMPARE(list->currentText(), firstLink);
    QVERIFY(list->isEditable());
    const QStringList shown = entries(list);
    QVERIFY2(shown.contains(firstLink), qPrintable(shown.join('\n')));
    // The saved device file is shown only as its link. The link's tooltip names the device file.
    QVERIFY2(!shown.contains(first.slaveName()), qPrintable(shown.join('\n')));
    QCOMPARE(shown.constLast(), QString("Refresh the list"));
    QCOMPARE(list->itemData(shown.indexOf(firstLink), Qt::ToolTipRole).toString(), first.slaveName());
}

void tst_SerialPortList::refreshEntryReadsThePortsAgain()
{
    QComboBox *list = ui->portList();
    // The link is made after the panel listed its ports, so it can appear only once the list is
    // read again.
    const QString secondLink = folder->link("usb-Maker_Adapter_B2-if00-port0", second.slaveName());
    QVERIFY(!secondLink.isEmpty());
    QVERIFY(!entries(list).contains(secondLink));

    // The refresh entry is always last.
    chooseEntry(list->count() - 1);

    QVERIFY2(entries(list).contains(secondLink), qPrintable(entries(list).join('\n')));
    QCOMPARE(entries(list).constLast(), QString("Refresh the list"));
    // The port shown before stays shown.
    QCOMPARE(list->currentText(), firstLink);
}

void tst_SerialPortList::typedPathOpens()
{
    QComboBox *list = ui->portList();
    // Selecting everything first makes the typed path replace the text shown.
    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), second.slaveName());
    QCOMPARE(list->currentText(), second.slaveName());
    // showDebugLines lets the program's debug lines through, so the expected open line must be
    // declared.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^open port"));
    QTest::mouseClick(ui->serialConnect(), Qt::LeftButton);
    QVERIFY(protocoladapter::getInstance().isSerialConnected());
    // The list is locked while the port is open. The second click closes it, so later cases start
    // with no serial link.
    QVERIFY(!list->isEnabled());
    QTest::mouseClick(ui->serialConnect(), Qt::LeftButton);
    QVERIFY(!protocoladapter::getInstance().isSerialConnected());
}

void tst_SerialPortList::portThisUserMayNotUseIsExplained_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("advice");
    const QString device = first.slaveName();
    // Mode 0060 lets only the group read and write, so the advice names the device's group. Mode
    // 0000 lets nobody, so the advice names no group.
    QTest::newRow("the group may use it")
        << 0060 << QString("permission denied on %1: add your user to the %2 group and log in again")
                       .arg(device, QFileInfo(device).group());
    QTest::newRow("nobody may") << 0000 << QString("permission denied on %1: your user may not read and write it").arg(device);
}

void tst_SerialPortList::portThisUserMayNotUseIsExplained()
{
    QFETCH(int, mode);
    QFETCH(QString, advice);
    // typedPathOpens left the second device's path typed in the list, so the first port is chosen
    // again here.
    ui->portList()->setCurrentIndex(ui->portList()->findText(firstLink));
    QCOMPARE(ui->portList()->currentText(), firstLink);
    FileMode changed(first.slaveName(), mode_t(mode));
    QVERIFY(changed.isValid());
    const QString buttonText = ui->serialConnect()->text();
    QSignalSpy refused(&OperatorNotice::instance(), &OperatorNotice::refused);
    QTest::ignoreMessage(QtDebugMsg, "can't open port");
    {
        // Only the click runs unprivileged, so the file mode applies to it. Root is back before
        // the checks and the restore.
        Unprivileged asNobody;
        QTest::mouseClick(ui->serialConnect(), Qt::LeftButton);
    }
    QVERIFY(!protocoladapter::getInstance().isSerialConnected());
    // One refusal carries the advice, and the panel stays as it was: the list enabled and the
    // button text unchanged.
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().first().toString(), advice);
    QVERIFY(ui->portList()->isEnabled());
    QCOMPARE(ui->serialConnect()->text(), buttonText);
}

// An operator who picked the device file gets it back by its stable name at the next start.
void tst_SerialPortList::savesTheStableName()
{
    ui->portList()->lineEdit()->selectAll();
    // The device file is typed rather than the link, to check that the stable name is what gets
    // stored.
    QTest::keyClicks(ui->portList()->lineEdit(), first.slaveName());
    // The saved value is read only after the panel is destroyed. Both the INI file and
    // settingsSnapshot must hold the link.
    delete host;
    host = nullptr;
    QSettings user(dir.filePath("UserData.ini"), QSettings::IniFormat);
    QCOMPARE(user.value("Port").toString(), firstLink);
    QCOMPARE(settingsSnapshot().port, firstLink);
}

QTEST_MAIN(tst_SerialPortList)
#include "tst_SerialPortList.moc"
