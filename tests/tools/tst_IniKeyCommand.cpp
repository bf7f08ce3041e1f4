// matrix-ini's command: a value it stores is what the program's settings store reads back, whatever
// characters it holds; "--keep" adds a key only where it is missing; other keys and sections stay;
// a file the program could not read is never rewritten.
#include "IniKeyCommand.h"
#include "ScratchDir.h"
#include "Unprivileged.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Runs one fresh IniKeyCommand and returns its exit code. When printed is given, it receives
// output() only after run() has finished, so callers that pass no pointer never look at the
// output.
IniKeyCommand::Exit runCommand(const QStringList &arguments, QString *printed = nullptr)
{
    IniKeyCommand command;
    const IniKeyCommand::Exit exit = command.run(arguments);
    if (printed)
        *printed = command.output();
    return exit;
}

} // namespace

class tst_IniKeyCommand : public QObject
{
    Q_OBJECT

private slots:
    void storedValueReadsBackInTheProgram_data();
    void storedValueReadsBackInTheProgram();
    void keepAddsOnlyAMissingKey_data();
    void keepAddsOnlyAMissingKey();
    void otherKeysAndSectionsStay();
    void unreadableFileIsLeftAsItIs_data();
    void unreadableFileIsLeftAsItIs();
    void badUsageTouchesNothing_data();
    void badUsageTouchesNothing();
    void helpPrintsTheUsage_data();
    void helpPrintsTheUsage();
};

// Each row is one Port value. The rows cover characters that INI text and QSettings give a meaning
// to: quotes, comma, semicolon, backslash, equals sign, hash, outer blanks, non-ASCII and a
// leading @. A value written without the right escaping would read back different.
void tst_IniKeyCommand::storedValueReadsBackInTheProgram_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain path") << "/home/op/.local/share/matrix-controller-demo/matrix-tty";
    QTest::newRow("double quotes") << "/tmp/the \"demo\"/matrix-tty";
    QTest::newRow("comma") << "/tmp/a,b/matrix-tty";
    QTest::newRow("semicolon") << "/tmp/a;b/matrix-tty";
    QTest::newRow("backslash") << "/tmp/a\\b\\/matrix-tty";
    QTest::newRow("all of them with blanks") << "/tmp/x \"q\", y; z\\w /matrix-tty";
    QTest::newRow("equals sign and hash") << "/tmp/a=b#c/matrix-tty";
    QTest::newRow("leading and trailing blanks") << "  /tmp/padded  ";
    QTest::newRow("non-ASCII") << "/tmp/演示 демо/matrix-tty";
    QTest::newRow("at sign first") << "@Variant(x)";
}

// The serial port as the demo stores it, read by the program's own getter.
void tst_IniKeyCommand::storedValueReadsBackInTheProgram()
{
    QFETCH(QString, value);
    ScratchDir dir;
    // The stored value is checked twice: once through the program's own getter, and once by
    // running the command again with no value, which must print the value followed by exactly one
    // newline.
    QCOMPARE(runCommand({dir.filePath("UserData.ini"), "Port", value}), IniKeyCommand::Done);
    QCOMPARE(SettingsStore::getPort(), value);
    QString printed;
    QCOMPARE(runCommand({dir.filePath("UserData.ini"), "Port"}, &printed), IniKeyCommand::Done);
    QCOMPARE(printed, value + '\n');
}

// before holds the file's bytes, and a null QByteArray means no file at all. The rows show that a
// key in [General] or above every section counts as present, that an empty value also counts as
// present, and that a key only in another section does not.
void tst_IniKeyCommand::keepAddsOnlyAMissingKey_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no file") << QByteArray() << "plexunlocker";
    QTest::newRow("other keys only") << QByteArray("[General]\nlangType=2\n") << "plexunlocker";
    QTest::newRow("key present") << QByteArray("[General]\naboutCode=Another-Code\n") << "Another-Code";
    QTest::newRow("key present and empty") << QByteArray("[General]\naboutCode=\n") << "";
    QTest::newRow("key above any section") << QByteArray("aboutCode=Top\n[Window]\nx=1\n") << "Top";
    QTest::newRow("key only in another section") << QByteArray("[Window]\naboutCode=No\n") << "plexunlocker";
}

void tst_IniKeyCommand::keepAddsOnlyAMissingKey()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, expected);
    ScratchDir dir;
    // isNull rather than isEmpty picks out the "no file" row, so --keep is also run where it has
    // to create the file itself.
    if (!before.isNull())
        QVERIFY(dir.write("AppConfig.ini", before));
    QCOMPARE(runCommand({"--keep", dir.filePath("AppConfig.ini"), "aboutCode", "plexunlocker"}), IniKeyCommand::Done);
    QCOMPARE(SettingsStore::getAboutCode(), expected);
}

void tst_IniKeyCommand::otherKeysAndSectionsStay()
{
    ScratchDir dir;
    QVERIFY(dir.write("UserData.ini", "[General]\nBaud=115200\nPort=/dev/ttyS3\nid=12\n[Extra]\nkept=yes\n"));
    // Only Port is replaced. Baud and id in [General], and the whole [Extra] section, must read
    // back unchanged.
    QCOMPARE(runCommand({dir.filePath("UserData.ini"), "Port", "/tmp/a,b"}), IniKeyCommand::Done);
    QCOMPARE(SettingsStore::getPort(), QString("/tmp/a,b"));
    QCOMPARE(SettingsStore::getBaud(), QString("115200"));
    QCOMPARE(SettingsStore::getMatrixId(), 12);
    // The [Extra] key is read with a plain QSettings on the same file, addressed as group/key.
    QSettings file(dir.filePath("UserData.ini"), QSettings::IniFormat);
    QCOMPARE(file.value("Extra/kept").toString(), QString("yes"));
}

void tst_IniKeyCommand::unreadableFileIsLeftAsItIs_data()
{
    // Two kinds of unreadable file: mode bits that allow writing by anyone but reading by no one,
    // and bytes that are not INI text under full 0666 permissions.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    // Writable, in a folder anyone may write to: only the refusal keeps the file.
    QTest::newRow("no read permission") << QByteArray("[General]\nPort=/dev/ttyS3\n") << int(S_IWUSR | S_IWGRP | S_IWOTH);
    QTest::newRow("not INI text") << QByteArray("[General\n\xff\xfe=\x01\n[[[\n") << 0666;
}

void tst_IniKeyCommand::unreadableFileIsLeftAsItIs()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    ScratchDir dir;
    QVERIFY(dir.write("UserData.ini", content));
    const QByteArray path = QFile::encodeName(dir.filePath("UserData.ini"));
    // Opening the folder to everyone means the file could still be replaced through the folder. A
    // Failed exit can then only come from the command refusing.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
    {
        // A plain store and a --keep add are both tried while the Unprivileged object is alive.
        // Its scope closes before the chmod below, so the read-back runs with the test's own
        // rights.
        Unprivileged nobody;
        QCOMPARE(runCommand({dir.filePath("UserData.ini"), "Port", "/tmp/new"}), IniKeyCommand::Failed);
        QCOMPARE(runCommand({"--keep", dir.filePath("UserData.ini"), "Baud", "9600"}), IniKeyCommand::Failed);
    }
    // Read permission goes back to the owner so that dir.read can compare the file byte for byte
    // with the original content.
    QCOMPARE(::chmod(path.constData(), S_IRUSR | S_IWUSR), 0);
    QCOMPARE(dir.read("UserData.ini"), content);
}

void tst_IniKeyCommand::badUsageTouchesNothing_data()
{
    // Each row must end in BadUsage: too few or too many arguments, --keep with no value, an empty
    // key, or a key with a slash in it.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("file only") << QStringList{"UserData.ini"};
    QTest::newRow("too many") << QStringList{"UserData.ini", "Port", "a", "b"};
    QTest::newRow("keep without a value") << QStringList{"--keep", "UserData.ini", "Port"};
    QTest::newRow("empty key") << QStringList{"UserData.ini", "", "a"};
    QTest::newRow("key in a group") << QStringList{"UserData.ini", "General/Port", "a"};
}

void tst_IniKeyCommand::badUsageTouchesNothing()
{
    QFETCH(QStringList, arguments);
    ScratchDir dir;
    IniKeyCommand command;
    QCOMPARE(command.run(arguments), IniKeyCommand::BadUsage);
    // For bad usage the usage text comes through error(), while --help returns it through
    // output().
    QVERIFY(command.error().startsWith("usage: matrix-ini"));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void tst_IniKeyCommand::helpPrintsTheUsage_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("long") << "--help";
    QTest::newRow("short") << "-h";
}

// The usage goes to standard output with success, as a reader asked for it; nothing is touched.
void tst_IniKeyCommand::helpPrintsTheUsage()
{
    QFETCH(QString, option);
    ScratchDir dir;
    QString printed;
    // A lone -h or --help exits with Done. The usage comes back through output(), begins like the
    // BadUsage text and names the --keep option.
    QCOMPARE(runCommand({option}, &printed), IniKeyCommand::Done);
    QVERIFY(printed.startsWith("usage: matrix-ini"));
    QVERIFY(printed.contains("--keep"));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(tst_IniKeyCommand)
#include "tst_IniKeyCommand.moc"
