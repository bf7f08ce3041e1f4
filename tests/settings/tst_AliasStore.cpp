#include "DebugLines.h"
#include "FullDisk.h"
#include "ScratchDir.h"
#include "Unprivileged.h"
#include "settings/AliasStore.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

namespace {

// What earlier versions wrote into a new file for every port.
const QString InputWord = QStringLiteral("输入通道");
const QString OutputWord = QStringLiteral("输出通道");

// Reads AliasConfig.ini of the working directory as the store writes it.
class AliasFile
{
public:
    AliasFile() : settings(QStringLiteral("AliasConfig.ini"), QSettings::IniFormat)
    {
        settings.setIniCodec("UTF-8");
    }
    QVariant value(const QString &key) const { return settings.value(key); }
    QStringList keys(const QString &group)
    {
        settings.beginGroup(group);
        const QStringList found = settings.childKeys();
        settings.endGroup();
        return found;
    }

private:
    QSettings settings;
};

std::unique_ptr<AliasStore> makeStore(const char *expectedMessage)
{
    QTest::ignoreMessage(QtDebugMsg, expectedMessage);
    return std::make_unique<AliasStore>();
}

} // namespace

class tst_AliasStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void createsTheFileWithEveryKeyEmpty();
    void loadsAnExistingFileAsItStands();
    void renamesReachTheFileAtOnce();
    void renamedMeansAName_data();
    void renamedMeansAName();
    void standInsReadAsNoNameAndLeaveAtTheNextWrite_data();
    void standInsReadAsNoNameAndLeaveAtTheNextWrite();
    void aliasesSurviveASaveAndALoad_data();
    void aliasesSurviveASaveAndALoad();
    void unwritableFileIsReported();
    void aRefusedRenameLeavesNoTrace();
    void twoStoresKeepEachOthersRenames();
};

void tst_AliasStore::initTestCase()
{
    showDebugLines(); // the suite checks the program's debug lines
}

// An unnamed port has no name: the new file lists all 128 keys, each empty.
void tst_AliasStore::createsTheFileWithEveryKeyEmpty()
{
    ScratchDir dir;
    auto store = makeStore("create file");
    QVERIFY(QFile::exists(dir.filePath("AliasConfig.ini"))); // on disk at once
    AliasFile file;
    QCOMPARE(file.keys("InputAlias").size(), AliasStore::ChannelCount);
    QCOMPARE(file.keys("OutputAlias").size(), AliasStore::ChannelCount);
    for (int n = 1; n <= AliasStore::ChannelCount; ++n) {
        QCOMPARE(file.value(QStringLiteral("InputAlias/%1").arg(n)), QVariant(QString()));
        QCOMPARE(file.value(QStringLiteral("OutputAlias/%1").arg(n)), QVariant(QString()));
        QCOMPARE(store->inputAlias(n - 1), QString());
        QVERIFY(!store->isOutputRenamed(n - 1));
    }
    QVERIFY(!dir.read("AliasConfig.ini").contains(InputWord.toUtf8()));
}

void tst_AliasStore::loadsAnExistingFileAsItStands()
{
    ScratchDir dir;
    QByteArray inputs = "[InputAlias]\n0=zero\n65=beyond\n";
    for (int n = 1; n <= AliasStore::ChannelCount; ++n) {
        if (n != 7)
            inputs += QByteArray::number(n) + "=in " + QByteArray::number(n) + "\n";
    }
    QVERIFY(dir.write("AliasConfig.ini", inputs + "[OutputAlias]\n2=Lobby\n[Other]\nkeep=me\n"));

    auto store = makeStore("load file");
    QCOMPARE(store->inputAlias(0), QString("in 1"));
    QCOMPARE(store->inputAlias(6), QString()); // missing key: empty, not the default
    QCOMPARE(store->inputAlias(63), QString("in 64"));
    QCOMPARE(store->outputAlias(1), QString("Lobby"));
    QCOMPARE(store->outputAlias(0), QString());
    store.reset();

    AliasFile file;
    QVERIFY(file.keys("InputAlias").contains("7"));
    QCOMPARE(file.value("InputAlias/7").toString(), QString());
    QCOMPARE(file.value("InputAlias/8").toString(), QString("in 8"));
    QCOMPARE(file.keys("OutputAlias").size(), AliasStore::ChannelCount);
    QCOMPARE(file.value("OutputAlias/2").toString(), QString("Lobby"));
    // Keys the store does not read stay as they were.
    QCOMPARE(file.value("InputAlias/0").toString(), QString("zero"));
    QCOMPARE(file.value("InputAlias/65").toString(), QString("beyond"));
    QCOMPARE(file.value("Other/keep").toString(), QString("me"));
}

void tst_AliasStore::renamesReachTheFileAtOnce()
{
    ScratchDir dir;
    auto store = makeStore("create file");
    QVERIFY(store->setOutputAlias(1, "Stage"));
    QVERIFY(store->setInputAlias(0, "Camera"));
    QCOMPARE(store->outputAlias(1), QString("Stage"));
    QCOMPARE(store->inputAlias(0), QString("Camera"));
    {
        AliasFile file; // read while the store lives
        QCOMPARE(file.value("OutputAlias/2").toString(), QString("Stage"));
        QCOMPARE(file.value("InputAlias/1").toString(), QString("Camera"));
        QCOMPARE(file.value("OutputAlias/3").toString(), QString());
        QCOMPARE(file.keys("OutputAlias").size(), AliasStore::ChannelCount);
    }

    store.reset();
    AliasFile file;
    QCOMPARE(file.value("OutputAlias/2").toString(), QString("Stage"));
    QCOMPARE(file.value("InputAlias/1").toString(), QString("Camera"));
    QCOMPARE(file.value("OutputAlias/3").toString(), QString());
}

// Giving a port one of its default texts, in any language, takes its name away: the file then
// holds it empty. Only the whole text of this very port counts.
void tst_AliasStore::renamedMeansAName_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("the old stored default") << 2 << OutputWord + " 3" << false;
    QTest::newRow("empty") << 2 << QString() << false;
    QTest::newRow("English default") << 2 << "Output 3" << false;
    QTest::newRow("Simplified default") << 2 << QStringLiteral("输出 3") << false;
    QTest::newRow("Traditional default") << 2 << QStringLiteral("輸出 3") << false;
    QTest::newRow("the panel's old text") << 2 << "Output3" << false;
    QTest::newRow("the panel's old text after a language change") << 2 << "Matrix Out3" << false;
    QTest::newRow("a name of its own") << 2 << "Lobby" << true;
    QTest::newRow("another channel's default") << 2 << OutputWord + " 4" << true;
    QTest::newRow("another channel's English default") << 2 << "Output 4" << true;
    QTest::newRow("the stored word without its blank") << 2 << OutputWord + "3" << true;
    QTest::newRow("the input word") << 2 << InputWord + " 3" << true;
    QTest::newRow("a default and more") << 2 << OutputWord + " 3 left" << true;
    QTest::newRow("a default and a blank") << 2 << "Output 3 " << true;
    QTest::newRow("the last channel's default") << 63 << OutputWord + " 64" << false;
}

void tst_AliasStore::renamedMeansAName()
{
    QFETCH(int, position);
    QFETCH(QString, alias);
    QFETCH(bool, renamed);
    ScratchDir dir;
    auto store = makeStore("create file");
    QVERIFY(store->setOutputAlias(position, "Before"));
    QVERIFY(store->setOutputAlias(position, alias));
    QCOMPARE(store->isOutputRenamed(position), renamed);
    const QString kept = renamed ? alias : QString(); // a name stays byte for byte
    QCOMPARE(store->outputAlias(position), kept);
    QCOMPARE(AliasFile().value(QStringLiteral("OutputAlias/%1").arg(position + 1)).toString(), kept);
    QVERIFY(!store->isInputRenamed(position)); // the other list is untouched
}

// A file from an earlier version: its stand-ins read as no name, and stay in the file until the
// store next writes it (a rename, or the keys it fills in at the end); real names never change.
void tst_AliasStore::standInsReadAsNoNameAndLeaveAtTheNextWrite_data()
{
    QTest::addColumn<bool>("renameMeanwhile");
    QTest::newRow("a rename") << true;
    QTest::newRow("nothing but reading") << false;
}

void tst_AliasStore::standInsReadAsNoNameAndLeaveAtTheNextWrite()
{
    QFETCH(bool, renameMeanwhile);
    ScratchDir dir;
    QByteArray text = "[InputAlias]\n1=Camera\n2=\n3=" + (InputWord + " 3").toUtf8() + "\n4="
        + (InputWord + " 3 left").toUtf8() + "\n5=" + (InputWord + " 5").toUtf8() + "\n";
    for (int n = 6; n <= AliasStore::ChannelCount; ++n)
        text += QByteArray::number(n) + "=\n";
    text += "[OutputAlias]\n";
    for (int n = 1; n <= AliasStore::ChannelCount; ++n)
        text += QByteArray::number(n) + "=" + (OutputWord + " " + QString::number(n)).toUtf8() + "\n";
    QVERIFY(dir.write("AliasConfig.ini", text));
    const QByteArray before = dir.read("AliasConfig.ini");

    auto store = makeStore("load file");
    QStringList inputs;
    for (int i = 0; i < 5; ++i)
        inputs << store->inputAlias(i);
    QCOMPARE(inputs, (QStringList{"Camera", "", "", InputWord + " 3 left", ""}));
    QCOMPARE(store->outputAlias(15), QString());
    QVERIFY(!store->isOutputRenamed(0));
    if (renameMeanwhile)
        QVERIFY(store->setOutputAlias(1, "Lobby"));
    store.reset();

    if (!renameMeanwhile) {
        QCOMPARE(dir.read("AliasConfig.ini"), before); // reading alone writes nothing
        return;
    }
    AliasFile file;
    QCOMPARE(file.value("InputAlias/1").toString(), QString("Camera"));
    QCOMPARE(file.value("InputAlias/3").toString(), QString());
    QCOMPARE(file.value("InputAlias/4").toString(), InputWord + " 3 left");
    QCOMPARE(file.value("InputAlias/5").toString(), QString());
    QCOMPARE(file.value("OutputAlias/1").toString(), QString());
    QCOMPARE(file.value("OutputAlias/2").toString(), QString("Lobby"));
    QCOMPARE(file.value("OutputAlias/64").toString(), QString());
    QVERIFY(!dir.read("AliasConfig.ini").contains(OutputWord.toUtf8()));
}

void tst_AliasStore::aliasesSurviveASaveAndALoad_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<bool>("plainInFile"); // stands in the file as its UTF-8 bytes
    QTest::newRow("chinese") << QStringLiteral("大厅投影") << true;
    QTest::newRow("traditional and latin") << QStringLiteral("會議室 Ü é") << true;
    // Written whole: the file is what a restart reads, whatever this process still holds.
    QTest::newRow("outside the BMP") << QStringLiteral("🎬 Cam") << true;
    QTest::newRow("CJK extension B") << QStringLiteral("𠀀𠀁 Hall") << true;
    QTest::newRow("INI syntax") << QStringLiteral("a=b; c # [d] \"e\" \\f") << false;
    QTest::newRow("blanks at the ends") << QStringLiteral("  padded  ") << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_AliasStore::aliasesSurviveASaveAndALoad()
{
    QFETCH(QString, alias);
    QFETCH(bool, plainInFile);
    ScratchDir dir;
    makeStore("create file")->setOutputAlias(4, alias);
    if (plainInFile)
        QVERIFY(dir.read("AliasConfig.ini").contains(alias.toUtf8()));
    QCOMPARE(makeStore("load file")->outputAlias(4), alias);
}

void tst_AliasStore::unwritableFileIsReported()
{
    ScratchDir dir;
    makeStore("create file");
    const QByteArray before = dir.read("AliasConfig.ini");
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(dir.filePath("AliasConfig.ini")).constData(), 0444) == 0);

    Unprivileged asNobody;
    QFile probe(dir.filePath("AliasConfig.ini"));
    QVERIFY2(!probe.open(QIODevice::WriteOnly | QIODevice::Append), "the file must not be writable here");
    auto store = makeStore("load file");
    QVERIFY(!store->setInputAlias(0, "Camera")); // the caller learns that it is not on disk
    QCOMPARE(store->inputAlias(0), QString("Camera"));
    store.reset();
    QCOMPARE(dir.read("AliasConfig.ini"), before);
}

// A rename a client was told was refused is neither kept nor written later, when there is room
// again; one kept for the panel's operator is.
void tst_AliasStore::aRefusedRenameLeavesNoTrace()
{
    FullDisk disk;
    QVERIFY(disk.isValid());
    makeStore("create file");
    auto store = makeStore("load file");
    QVERIFY(store->setInputAlias(1, "Camera"));
    QVERIFY(disk.fill());
    QVERIFY(!store->setInputAlias(1, "Refused", AliasStore::IfUnwritten::Refuse));
    QVERIFY(!store->setOutputAlias(2, "Kept"));
    disk.makeRoom();
    QCOMPARE(store->inputAlias(1), QString("Camera"));
    QCOMPARE(store->outputAlias(2), QString("Kept"));
    store.reset();
    const QByteArray file = disk.read("AliasConfig.ini");
    QVERIFY(!file.contains("Refused"));
    QVERIFY(file.contains("Camera"));
    QVERIFY(file.contains("Kept"));
}

// Two programs on one file (the panel and a service): each rename reaches the file under the
// file's lock, and neither store writes its older memory of the other's names when it goes.
void tst_AliasStore::twoStoresKeepEachOthersRenames()
{
    ScratchDir dir;
    makeStore("create file");
    auto first = makeStore("load file");
    auto second = makeStore("load file");
    QVERIFY(first->setOutputAlias(2, "Lobby"));
    QVERIFY(second->setInputAlias(0, "Camera"));
    first.reset();
    second.reset();
    AliasFile file;
    QCOMPARE(file.value("OutputAlias/3").toString(), QString("Lobby"));
    QCOMPARE(file.value("InputAlias/1").toString(), QString("Camera"));
}

QTEST_GUILESS_MAIN(tst_AliasStore)
#include "tst_AliasStore.moc"
