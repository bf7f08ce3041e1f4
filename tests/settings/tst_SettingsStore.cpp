/*
 * Checks the settings layer over two INI files, UserData.ini and AppConfig.ini, in a scratch
 * folder each test makes. SettingsStore's getters and setters read and write the files directly,
 * while settingsSnapshot() hands out one process-wide SettingsSnapshot read on its first call.
 * SettingsSnapshot::fromStore() builds a separate copy with fallbacks filled in. The tests check
 * defaults when files are missing, the fallback rules, that a setter's value is in the file by the
 * time it returns, and that a read-only file keeps its old value without any reported error.
 */
#include "ScratchDir.h"
#include "Unprivileged.h"
#include "settings/SettingsSnapshot.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

#include <sys/stat.h>

class tst_SettingsStore : public QObject
{
    Q_OBJECT

private slots:
    // Runs first on purpose: the process has one snapshot, built on the first call.
    void snapshotIsBuiltOnceFromTheWorkingDirectory();
    void gettersWithoutFilesGiveDefaultsAndCreateNothing();
    void snapshotFallbacks_data();
    void snapshotFallbacks();
    void setterIsOnDiskBeforeItReturns_data();
    void setterIsOnDiskBeforeItReturns();
    void readOnlyFileLosesTheValueSilently();
};

void tst_SettingsStore::snapshotIsBuiltOnceFromTheWorkingDirectory()
{
    ScratchDir dir;
    // Keys as stored: id, Port, Baud and audio in UserData.ini, and langType and type in
    // AppConfig.ini, all in the General section.
    QVERIFY(dir.write("UserData.ini", "[General]\nid=7\nPort=COM4\nBaud=115200\naudio=3\n"));
    QVERIFY(dir.write("AppConfig.ini", "[General]\nlangType=2\ntype=5\n"));

    // The first call in the process builds the snapshot from the files just written.
    SettingsSnapshot &first = settingsSnapshot();
    QCOMPARE(first.id, 7);
    QCOMPARE(first.port, QString("COM4"));
    QCOMPARE(first.baud, QString("115200"));
    QCOMPARE(first.audio, 3);
    QCOMPARE(first.langType, 2);
    QCOMPARE(first.type, 5);

    // Writing a new id to disk does not reach the snapshot, which keeps 7.
    SettingsStore::setMatrixId(9);
    // A change made through the reference is seen by every later caller, since all of them get the
    // same object.
    first.audio = 1;
    SettingsSnapshot &again = settingsSnapshot();
    QCOMPARE(&again, &first);
    QCOMPARE(again.id, 7); // never re-read from disk
    QCOMPARE(again.audio, 1);
}

void tst_SettingsStore::gettersWithoutFilesGiveDefaultsAndCreateNothing()
{
    ScratchDir dir;
    // With neither file present, most numbers give 0, the matrix id gives -1 and auto reconnect
    // gives true; text values are empty.
    QCOMPARE(SettingsStore::getLangType(), 0);
    QCOMPARE(SettingsStore::getType(), 0);
    QCOMPARE(SettingsStore::getMatrixId(), -1);
    QCOMPARE(SettingsStore::getAudio(), 0);
    QCOMPARE(SettingsStore::getPort(), QString());
    QCOMPARE(SettingsStore::getBaud(), QString());
    QCOMPARE(SettingsStore::getConnectType(), 0);
    QCOMPARE(SettingsStore::getIPAdd(), QString());
    QCOMPARE(SettingsStore::getNetPort(), QString());
    QCOMPARE(SettingsStore::getAboutCode(), QString());
    QCOMPARE(SettingsStore::getAutoReconnect(), true);
    // Reading never creates either file.
    QVERIFY(!QFile::exists(dir.filePath("UserData.ini")));
    QVERIFY(!QFile::exists(dir.filePath("AppConfig.ini")));
}

void tst_SettingsStore::snapshotFallbacks_data()
{
    QTest::addColumn<QByteArray>("userData");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("ipAdd");
    QTest::addColumn<QString>("netPort");

    // Without a file, id falls back to 1 and each text value to its default.
    QTest::newRow("no file") << QByteArray() << 1 << "COM1" << "9600" << "192.168.1.168" << "6800";
    // A stored -1 is treated as no id and becomes 1.
    QTest::newRow("id -1 stored") << QByteArray("[General]\nid=-1\n") << 1 << "COM1" << "9600"
                                  << "192.168.1.168" << "6800";
    QTest::newRow("id 0") << QByteArray("[General]\nid=0\n") << 0 << "COM1" << "9600" << "192.168.1.168"
                          << "6800";
    // Text that is not a number reads as 0, which is kept as a real id rather than replaced by 1.
    QTest::newRow("id not a number") << QByteArray("[General]\nid=abc\n") << 0 << "COM1" << "9600"
                                     << "192.168.1.168" << "6800";
    // Keys that are present but empty still take the defaults.
    QTest::newRow("present but empty") << QByteArray("[General]\nPort=\nBaud=\nIPAdd=\nNetPort=\n") << 1
                                       << "COM1" << "9600" << "192.168.1.168" << "6800";
    QTest::newRow("all given")
        << QByteArray("[General]\nid=12\nPort=/dev/ttyUSB0\nBaud=115200\nIPAdd=10.0.0.5\nNetPort=7000\n") << 12
        << "/dev/ttyUSB0" << "115200" << "10.0.0.5" << "7000";
}

void tst_SettingsStore::snapshotFallbacks()
{
    QFETCH(QByteArray, userData);
    ScratchDir dir;
    if (!userData.isEmpty())
        QVERIFY(dir.write("UserData.ini", userData));
    const QByteArray before = dir.read("UserData.ini");

    // fromStore builds a new snapshot each time, so these rows do not depend on the process-wide
    // one from the first test.
    const SettingsSnapshot s = SettingsSnapshot::fromStore();
    QTEST(s.id, "id");
    QTEST(s.port, "port");
    QTEST(s.baud, "baud");
    QTEST(s.ipAdd, "ipAdd");
    QTEST(s.netPort, "netPort");
    QCOMPARE(dir.read("UserData.ini"), before); // fallbacks are never written back
}

void tst_SettingsStore::setterIsOnDiskBeforeItReturns_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("langType") << "AppConfig.ini" << "langType" << "2";
    QTest::newRow("id") << "UserData.ini" << "id" << "12";
    QTest::newRow("audio") << "UserData.ini" << "audio" << "3";
    QTest::newRow("Port") << "UserData.ini" << "Port" << "COM7";
    QTest::newRow("Baud") << "UserData.ini" << "Baud" << "115200";
    QTest::newRow("autoReconnect off") << "AppConfig.ini" << "autoReconnect" << "false";
    QTest::newRow("autoReconnect on") << "AppConfig.ini" << "autoReconnect" << "true";
}

void tst_SettingsStore::setterIsOnDiskBeforeItReturns()
{
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(QString, value);
    ScratchDir dir;

    // Each row's key picks its setter, and the final else serves the Baud row.
    if (key == "langType")
        SettingsStore::setLangType(value.toInt());
    else if (key == "id")
        SettingsStore::setMatrixId(value.toInt());
    else if (key == "audio")
        SettingsStore::setAudio(value.toInt());
    else if (key == "Port")
        SettingsStore::setPort(value);
    else if (key == "autoReconnect")
        SettingsStore::setAutoReconnect(value == "true");
    else
        SettingsStore::setBaud(value);

    // Another reader sees the key in the General section at once.
    const QByteArray onDisk = dir.read(file);
    QVERIFY2(onDisk.contains("[General]"), onDisk.constData());
    // The line key=value must be in the file as plain text when the setter returns.
    QVERIFY2(onDisk.contains((key + "=" + value).toUtf8()), onDisk.constData());

    // QVariant turns the bool into true or false, matching the row's text.
    const QString got = key == "langType" ? QString::number(SettingsStore::getLangType())
                        : key == "id"     ? QString::number(SettingsStore::getMatrixId())
                        : key == "audio"  ? QString::number(SettingsStore::getAudio())
                        : key == "Port"   ? SettingsStore::getPort()
                        : key == "autoReconnect" ? QVariant(SettingsStore::getAutoReconnect()).toString()
                                          : SettingsStore::getBaud();
    QCOMPARE(got, value);
}

void tst_SettingsStore::readOnlyFileLosesTheValueSilently()
{
    ScratchDir dir;
    QVERIFY(dir.write("AppConfig.ini", "[General]\nlangType=1\n"));
    // 0755 on the folder and 0444 on the file let the unprivileged identity read but not write.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(dir.filePath("AppConfig.ini")).constData(), 0444) == 0);

    Unprivileged asNobody;
    QFile probe(dir.filePath("AppConfig.ini"));
    // Confirms the file really is read-only for this identity before the setter is tried.
    QVERIFY2(!probe.open(QIODevice::WriteOnly | QIODevice::Append), "the file must not be writable here");

    // The setter reports nothing; the getter still reads 1 and the file is unchanged.
    SettingsStore::setLangType(2);
    QCOMPARE(SettingsStore::getLangType(), 1);
    QCOMPARE(dir.read("AppConfig.ini"), QByteArray("[General]\nlangType=1\n"));
}

QTEST_GUILESS_MAIN(tst_SettingsStore)
#include "tst_SettingsStore.moc"
