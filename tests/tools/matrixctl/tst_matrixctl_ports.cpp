// matrixctl ports (text and JSON) against pseudo-terminals linked from a scratch by-id folder, the
// version, and the plain message for a serial port this user may not open (run as "nobody" when
// the suite runs as root).
#include "BuildInfo.h"
#include "CtlProcess.h"
#include "FileMode.h"
#include "PtyPair.h"
#include "StableNameFolder.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <memory>

namespace {

// Qt refuses to run with an effective identity other than the real one, so the program is
// started wholly as "nobody" (user and group) when the suite runs as root.
CtlResult runAsNobodyWhenRoot(const QStringList &arguments, const QString &workDir)
{
    // The program is taken from the folder the test binary itself runs from.
    const QString matrixctl = QCoreApplication::applicationDirPath() + "/matrixctl";
    QProcess process;
    // The suite's environment is passed on without QT_LOGGING_RULES, so a logging rule set for the
    // tests adds no lines to the error output that the permission case compares whole.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_LOGGING_RULES");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workDir);
    // As root, setpriv sets the real and effective user and group to 65534 and drops supplementary
    // groups, so root's access to any device cannot hide the permission error; any other user is
    // already subject to the device's mode and runs the program directly.
    if (::geteuid() == 0)
        process.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--", matrixctl} + arguments);
    else
        process.start(matrixctl, arguments);
    return ProgramRun::finish(process);
}

} // namespace

// The cases share one pseudo-terminal and one stable-name link, both made in initTestCase; the
// permission cases change the slave's mode and expect advice derived from its group.
class tst_matrixctl_ports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void portsListsStableNames();
    void portsAsJson();
    void portsTakesNoLink_data();
    void portsTakesNoLink();
    void versionIsTheBuilds();
    void permissionDeniedSaysWhatToDo_data();
    void permissionDeniedSaysWhatToDo();

private:
    // Working directory of every run; initTestCase opens it to group and others so that "nobody"
    // can enter it.
    QTemporaryDir work;
    // The slave side is the serial device that ports must list and whose mode the permission cases
    // change.
    PtyPair pty;
    // Held by pointer so that it is made in initTestCase, only after the pty has been checked.
    std::unique_ptr<StableNameFolder> folder;
    // Path of the stable name that points at the slave; empty until initTestCase sets it.
    QString link;
};

void tst_matrixctl_ports::initTestCase()
{
    QVERIFY(work.isValid());
    // "nobody" must be able to enter the working directory.
    QVERIFY(QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                   | QFileDevice::ReadOther | QFileDevice::ExeOther));
    QVERIFY(pty.isValid());
    // The slave's group matters later: the advice expected in permissionDeniedSaysWhatToDo names
    // QFileInfo(device).group(), read after this call.
    QVERIFY(FileMode::giveGroupWhenRoot(pty.slaveName(), "tty"));
    folder = std::make_unique<StableNameFolder>();
    QVERIFY(folder->isValid());
    // The link's name has the shape of a by-id name, so ports must report the device under this
    // name rather than under its raw path.
    link = folder->link("usb-Maker_Adapter_A1-if00-port0", pty.slaveName());
    QVERIFY(!link.isEmpty());
}

void tst_matrixctl_ports::portsListsStableNames()
{
    // No link option is given: ports must work without opening any device.
    const CtlResult r = runMatrixctl({"ports"}, work.path());
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // A line has four tab-separated fields: stable name, device, and the empty description and
    // manufacturer (empty as the JSON case shows), e.g. "<link>\t/dev/pts/3\t\t".
    QVERIFY2(lines.contains(link + "\t" + pty.slaveName() + "\t\t"), qPrintable(r.out));
    // The device is named once, by its stable name.
    QCOMPARE(lines.filter("\t" + pty.slaveName() + "\t").size(), 1);
}

void tst_matrixctl_ports::portsAsJson()
{
    const CtlResult r = runMatrixctl({"ports", "--json"}, work.path());
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QList<QJsonObject> ports;
    // Each line is a JSON object of its own; a line that does not parse fails the case and is
    // printed.
    for (const QString &line : r.out.split('\n', Qt::SkipEmptyParts)) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line.toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError && doc.isObject(), qPrintable(line));
        ports << doc.object();
    }
    // QJsonObject equality needs all four keys with these exact values, so empty description and
    // manufacturer must be present as empty strings, not left out.
    const QJsonObject expected{{"name", link}, {"device", pty.slaveName()}, {"description", ""}, {"manufacturer", ""}};
    QVERIFY2(ports.contains(expected), qPrintable(r.out));
}

void tst_matrixctl_ports::portsTakesNoLink_data()
{
    // Every row gives ports something it does not take; each must be refused as bad usage (exit 2)
    // with nothing on standard output and the message prefixed "matrixctl: ports: ".
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("with a serial link") << QStringList{"--serial", "/dev/ttyUSB0", "ports"};
    QTest::newRow("with a TCP link") << QStringList{"--tcp", "127.0.0.1", "ports"};
    QTest::newRow("with an argument") << QStringList{"ports", "all"};
    QTest::newRow("with another command") << QStringList{"ports", "--", "status"};
}

void tst_matrixctl_ports::portsTakesNoLink()
{
    QFETCH(QStringList, arguments);
    const CtlResult r = runMatrixctl(arguments, work.path());
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith("matrixctl: ports: "), qPrintable(r.err));
}

void tst_matrixctl_ports::versionIsTheBuilds()
{
    const CtlResult r = runMatrixctl({"--version"}, work.path());
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    // The printed version must match the build's own constant exactly, newline included.
    QCOMPARE(r.out, QString("matrixctl %1\n").arg(BuildInfo::Version));
}

void tst_matrixctl_ports::permissionDeniedSaysWhatToDo_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("advice");
    const QString device = pty.slaveName();
    // The group is read when the data function runs, after initTestCase has set it, so the advice
    // names whatever group then owns the slave.
    const QString joinGroup = QString("permission denied on %1: add your user to the %2 group and log in again")
                                  .arg(device, QFileInfo(device).group());
    // Octal 0060 gives the group read and write and the owner and others nothing, so joining the
    // group is the way in and the advice says so.
    QTest::newRow("group may use it") << 0060 << device << joinGroup;
    // Opened through the stable name, the message still names the resolved device, since the
    // expected text is built from device.
    QTest::newRow("by its stable name") << 0060 << link << joinGroup;
    // With 0000 no class may read or write, so joining a group would not help and the advice
    // changes.
    QTest::newRow("nobody may") << 0000 << device
                                << QString("permission denied on %1: your user may not read and write it").arg(device);
}

void tst_matrixctl_ports::permissionDeniedSaysWhatToDo()
{
    QFETCH(int, mode);
    QFETCH(QString, port);
    // The int column is cast to mode_t; the changed mode is held by changed for the rest of the
    // case.
    FileMode changed(pty.slaveName(), mode_t(mode));
    QVERIFY(changed.isValid());
    const CtlResult r = runAsNobodyWhenRoot({"--serial", port, "status"}, work.path());
    QVERIFY(r.finished);
    // A device that cannot be opened fails the run with 1, unlike the usage errors of
    // portsTakesNoLink, which give 2.
    QCOMPARE(r.exitCode, 1);
    QFETCH(QString, advice);
    // Standard error is compared whole, so any extra line fails the case; this is why the runner
    // strips QT_LOGGING_RULES.
    QCOMPARE(r.err, "matrixctl: " + advice + "\n");
}

QTEST_GUILESS_MAIN(tst_matrixctl_ports)
#include "tst_matrixctl_ports.moc"
