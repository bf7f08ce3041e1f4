#include "ConnectFrameDriver.h"
#include "DebugLines.h"
#include "ScratchDir.h"
#include "Unprivileged.h"
#include "panels/IpCardStore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

#include <signal.h>
#include <sys/resource.h>

namespace {

const QString File = "ipmanager";

// Writes on this process's files fail beyond limit bytes (EFBIG), as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = limit;
        active = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, previousHandler);
    }
    bool active = false;

private:
    rlimit saved{};
    sighandler_t previousHandler;
};

// The names of the files a card file was set aside as.
QStringList setAsideFiles(const ScratchDir &dir)
{
    return QDir(dir.path()).entryList({File + ".damaged-*"}, QDir::Files);
}

QByteArray oneCardFile(const IpCardInfo &card)
{
    return QJsonDocument(QJsonObject{{"items", QJsonArray{cardJson(card)}}}).toJson(QJsonDocument::Compact);
}

// While this lives the scratch folder may be read and entered by anyone but written by nobody but
// root (whom Unprivileged turns away): only the files in it that allow it can change.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const ScratchDir &dir) : path(dir.path())
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther
                                        | QFile::ReadGroup | QFile::ExeGroup);
    }
    ~ReadOnlyFolder() { QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }

private:
    QString path;
};

const QFile::Permissions EveryoneMayWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther
    | QFile::ReadGroup | QFile::WriteGroup;

} // namespace

class tst_IpCardStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void missingFileGivesAnEmptyListAndIsCreatedOnSave();
    void cardsSurviveASaveAndLoad();
    void savedFileIsCompactAndKeepsOtherMembers();
    void membersAddedMeanwhileAreKept();
    void membersThatAreNotStringsLoadEmpty();
    void unusableFilesAreKeptAside_data();
    void unusableFilesAreKeptAside();
    void unreadableFileIsKeptAside();
    void setAsideNamesNeverClash();
    void fileThatCannotBeSetAsideIsNeverSavedOver();
    void savesInAFolderWhereOnlyTheFileIsWritable();
    void failedSaveKeepsThePreviousFile();
};

void tst_IpCardStore::initTestCase()
{
    showDebugLines(); // the suite checks the program's debug lines
}

void tst_IpCardStore::missingFileGivesAnEmptyListAndIsCreatedOnSave()
{
    ScratchDir dir;
    {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^currentPath .*" + QRegularExpression::escape(QDir::currentPath())));
        IpCardStore store;
        QVERIFY(store.items().isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(File)));
    }
    QCOMPARE(dir.read(File), QByteArray(R"({"items":[]})"));
}

void tst_IpCardStore::cardsSurviveASaveAndLoad()
{
    ScratchDir dir;
    const QList<IpCardInfo> cards = {makeCard("10.0.0.2", "6800", "Hall"), makeCard("10.0.0.3", "7000"),
                                     makeCard("", "", "")};
    {
        IpCardStore store;
        store.setItems(cards);
    }
    IpCardStore again;
    QCOMPARE(again.items().size(), cards.size());
    for (int i = 0; i < cards.size(); ++i)
        QCOMPARE(cardFields(again.items().at(i)), cardFields(cards.at(i)));

    // The list handed back is the store's own: setItems with it changes nothing.
    again.setItems(again.items());
    QCOMPARE(again.items().size(), cards.size());
}

void tst_IpCardStore::savedFileIsCompactAndKeepsOtherMembers()
{
    ScratchDir dir;
    const QJsonObject extra{{"owner", "lab"}, {"list", QJsonArray{1, 2}}};
    QJsonObject top{{"version", 3}, {"extra", extra},
                    {"items", QJsonArray{cardJson(makeCard("10.0.0.2", "6800", "A")), cardJson(makeCard("10.0.0.3", "6801"))}}};
    QVERIFY(dir.write(File, QJsonDocument(top).toJson(QJsonDocument::Indented)));
    {
        IpCardStore store;
        QCOMPARE(store.items().size(), 2);
        store.items().removeFirst();
    }
    const QByteArray saved = dir.read(File);
    QVERIFY(!saved.contains('\n'));
    QVERIFY(!saved.contains(' '));
    const QJsonObject back = QJsonDocument::fromJson(saved).object();
    QCOMPARE(back.value("version"), QJsonValue(3));
    QCOMPARE(back.value("extra").toObject(), extra);
    // The list in the store was changed in place: that is what was written.
    QCOMPARE(back.value("items").toArray(), QJsonArray{cardJson(makeCard("10.0.0.3", "6801"))});
}

// Another program (a service sharing the folder) wrote the file after this store read it.
void tst_IpCardStore::membersAddedMeanwhileAreKept()
{
    ScratchDir dir;
    QVERIFY(dir.write(File, QJsonDocument(QJsonObject{{"items", QJsonArray{cardJson(makeCard("10.0.0.2", "6800"))}}}).toJson()));
    {
        IpCardStore store;
        QVERIFY(dir.write(File, QJsonDocument(QJsonObject{{"items", QJsonArray{}}, {"service", "matrixd"}}).toJson()));
        store.items() << makeCard("10.0.0.3", "6801");
    }
    const QJsonObject back = QJsonDocument::fromJson(dir.read(File)).object();
    QCOMPARE(back.value("service").toString(), QString("matrixd"));
    QCOMPARE(back.value("items").toArray(),
             (QJsonArray{cardJson(makeCard("10.0.0.2", "6800")), cardJson(makeCard("10.0.0.3", "6801"))}));
}

void tst_IpCardStore::membersThatAreNotStringsLoadEmpty()
{
    ScratchDir dir;
    QVERIFY(dir.write(File, R"({"items":[{"ip":"10.0.0.2","port":6800,"subnet":null,"gateway":["1"],"alias":"X"},)"
                            R"("not an object",{}]})"));
    IpCardStore store;
    QCOMPARE(store.items().size(), 3);
    QCOMPARE(cardFields(store.items().at(0)), (QStringList{"10.0.0.2", "", "", "", "", "X"}));
    // The defaults of a new record never survive loading.
    QCOMPARE(cardFields(store.items().at(1)), (QStringList{"", "", "", "", "", ""}));
    QCOMPARE(cardFields(store.items().at(2)), (QStringList{"", "", "", "", "", ""}));
}

// A file that holds no card list is renamed aside unchanged and the list starts empty; a missing
// "items" or an empty file is just an empty list. The next save writes a new file either way.
void tst_IpCardStore::unusableFilesAreKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("keptAside");
    QTest::addColumn<QJsonObject>("otherMembers"); // what the new file keeps beside "items"
    QTest::newRow("not json") << QByteArray("items: none") << true << QJsonObject();
    QTest::newRow("cut short") << QByteArray(R"({"items":[{"ip":"10.0.0.2"},{"ip":"10.)") << true << QJsonObject();
    QTest::newRow("array at the top") << QByteArray(R"([{"ip":"10.0.0.2"}])") << true << QJsonObject();
    QTest::newRow("items not an array") << QByteArray(R"({"items":{"ip":"10.0.0.2"},"owner":"lab"})") << true
                                        << QJsonObject{{"owner", "lab"}};
    QTest::newRow("larger than any card list")
        << R"({"items":[],"pad":")" + QByteArray(IpCardStore::MaxFileBytes, 'x') + R"("})" << true << QJsonObject();
    QTest::newRow("no items") << QByteArray(R"({"cards":[]})") << false << QJsonObject{{"cards", QJsonArray()}};
    QTest::newRow("empty") << QByteArray() << false << QJsonObject();
}

void tst_IpCardStore::unusableFilesAreKeptAside()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, keptAside);
    QFETCH(QJsonObject, otherMembers);
    ScratchDir dir;
    QVERIFY(dir.write(File, content));
    {
        IpCardStore store;
        QVERIFY(store.items().isEmpty());
        QCOMPARE(store.fileState(), keptAside ? IpCardStore::FileState::SetAside : IpCardStore::FileState::Read);
        const QStringList aside = setAsideFiles(dir);
        QCOMPARE(aside.size(), keptAside ? 1 : 0);
        if (keptAside) {
            QCOMPARE(QFileInfo(store.setAsidePath()).fileName(), aside.at(0));
            QVERIFY2(QRegularExpression("^ipmanager\\.damaged-\\d{8}-\\d{6}$").match(aside.at(0)).hasMatch(),
                     qPrintable(aside.at(0)));
            QVERIFY(dir.read(aside.at(0)) == content);
            QVERIFY(!QFile::exists(dir.filePath(File)));
        }
        store.setItems({makeCard("10.0.0.9", "6800")});
    }
    QJsonObject expected = otherMembers;
    expected.insert("items", QJsonArray{cardJson(makeCard("10.0.0.9", "6800"))});
    QCOMPARE(QJsonDocument::fromJson(dir.read(File)).object(), expected);
    if (keptAside)
        QVERIFY(dir.read(setAsideFiles(dir).at(0)) == content);
}

void tst_IpCardStore::unreadableFileIsKeptAside()
{
    ScratchDir dir;
    const QByteArray content = oneCardFile(makeCard("10.0.0.2", "6800", "locked"));
    QVERIFY(dir.write(File, content));
    // Root's groups stay with the process: the folder's group bits count too.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                  | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                                  | QFile::WriteOther | QFile::ExeOther));
    QVERIFY(QFile::setPermissions(dir.filePath(File), QFile::WriteOwner));
    {
        Unprivileged nobody;
        IpCardStore store;
        QCOMPARE(store.fileState(), IpCardStore::FileState::SetAside);
        QVERIFY(store.items().isEmpty());
        store.setItems({makeCard("10.0.0.3", "6800")});
    }
    const QStringList aside = setAsideFiles(dir);
    QCOMPARE(aside.size(), 1);
    QVERIFY(QFile::setPermissions(dir.filePath(aside.at(0)), QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(dir.read(aside.at(0)), content);
    QCOMPARE(dir.read(File), oneCardFile(makeCard("10.0.0.3", "6800")));
}

// Two damaged files within the same second each get a name of their own.
void tst_IpCardStore::setAsideNamesNeverClash()
{
    ScratchDir dir;
    const QList<QByteArray> contents = {"first {", "second ["};
    for (const QByteArray &content : contents) {
        QVERIFY(dir.write(File, content));
        IpCardStore store;
        QCOMPARE(store.fileState(), IpCardStore::FileState::SetAside);
        store.setItems({}); // the save writes an empty list, which the next round damages again
    }
    const QStringList aside = setAsideFiles(dir);
    QCOMPARE(aside.size(), 2);
    QByteArrayList kept;
    for (const QString &name : aside)
        kept << dir.read(name);
    std::sort(kept.begin(), kept.end());
    QCOMPARE(kept, QByteArrayList(contents));
}

// In a folder that takes no new file the damaged file cannot be renamed: it stays as it was, and
// the store never writes the list over it.
void tst_IpCardStore::fileThatCannotBeSetAsideIsNeverSavedOver()
{
    ScratchDir dir;
    const QByteArray content = "{\"items\": [ {\"ip\": \"10.0.0.2\", ";
    QVERIFY(dir.write(File, content));
    QVERIFY(QFile::setPermissions(dir.filePath(File), EveryoneMayWrite));
    {
        ReadOnlyFolder folder(dir);
        Unprivileged nobody;
        IpCardStore store;
        QCOMPARE(store.fileState(), IpCardStore::FileState::LeftAlone);
        QVERIFY(store.items().isEmpty());
        store.setItems({makeCard("10.0.0.3", "6800")});
    }
    QCOMPARE(dir.read(File), content);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{File});
}

void tst_IpCardStore::savesInAFolderWhereOnlyTheFileIsWritable()
{
    ScratchDir dir;
    QVERIFY(dir.write(File, oneCardFile(makeCard("10.0.0.2", "6800", "old"))));
    QVERIFY(QFile::setPermissions(dir.filePath(File), EveryoneMayWrite));
    const QList<IpCardInfo> cards = {makeCard("10.0.0.3", "6801", "new"), makeCard("10.0.0.4", "6802")};
    {
        ReadOnlyFolder folder(dir);
        Unprivileged nobody;
        {
            IpCardStore store;
            QCOMPARE(store.fileState(), IpCardStore::FileState::Read);
            store.setItems(cards);
        }
        // Nothing new can be made in the folder: the file was written in place.
        QFile probe(dir.filePath("probe"));
        QVERIFY(!probe.open(QIODevice::WriteOnly));
        IpCardStore again;
        QCOMPARE(again.items().size(), 2);
        for (int i = 0; i < cards.size(); ++i)
            QCOMPARE(cardFields(again.items().at(i)), cardFields(cards.at(i)));
    }
    QCOMPARE(QJsonDocument::fromJson(dir.read(File)).object().value("items").toArray(),
             (QJsonArray{cardJson(cards.at(0)), cardJson(cards.at(1))}));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{File});
}

void tst_IpCardStore::failedSaveKeepsThePreviousFile()
{
    ScratchDir dir;
    QJsonObject top{{"items", QJsonArray{cardJson(makeCard("10.0.0.2", "6800", "kept"))}}};
    const QByteArray before = QJsonDocument(top).toJson(QJsonDocument::Compact);
    QVERIFY(dir.write(File, before));
    auto store = std::make_unique<IpCardStore>();
    {
        FileSizeLimit fullDisk(16);
        QVERIFY(fullDisk.active);
        // A change is written at once, and a write that fails says so.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("can't save the card list"));
        QVERIFY(!store->setItems({makeCard("10.0.0.3", "6800", "a much longer list that does not fit"),
                                  makeCard("10.0.0.4", "6800")}));
        QVERIFY(!store->errorString().isEmpty());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("can't save the card list"));
        store.reset(); // tries once more
    }
    QCOMPARE(dir.read(File), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{File}); // no temporary left behind
}

QTEST_MAIN(tst_IpCardStore)
#include "tst_IpCardStore.moc"
