#include "ConnectFrameDriver.h"
#include "DebugLines.h"
#include "ScratchDir.h"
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

} // namespace

class tst_IpCardStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void missingFileGivesAnEmptyListAndIsCreatedOnSave();
    void cardsSurviveASaveAndLoad();
    void savedFileIsCompactAndKeepsOtherMembers();
    void membersThatAreNotStringsLoadEmpty();
    void unusableFilesLoadEmpty_data();
    void unusableFilesLoadEmpty();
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

void tst_IpCardStore::unusableFilesLoadEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not json") << QByteArray("items: none");
    QTest::newRow("array at the top") << QByteArray(R"([{"ip":"10.0.0.2"}])");
    QTest::newRow("items not an array") << QByteArray(R"({"items":{"ip":"10.0.0.2"}})");
    QTest::newRow("no items") << QByteArray(R"({"cards":[]})");
    QTest::newRow("empty") << QByteArray();
}

void tst_IpCardStore::unusableFilesLoadEmpty()
{
    QFETCH(QByteArray, content);
    ScratchDir dir;
    QVERIFY(dir.write(File, content));
    {
        IpCardStore store;
        QVERIFY(store.items().isEmpty());
        store.setItems({makeCard("10.0.0.9", "6800")});
    }
    QJsonObject expected{{"items", QJsonArray{cardJson(makeCard("10.0.0.9", "6800"))}}};
    if (content.contains("cards"))
        expected.insert("cards", QJsonArray()); // a well-formed object keeps its other members
    QCOMPARE(QJsonDocument::fromJson(dir.read(File)).object(), expected);
}

void tst_IpCardStore::failedSaveKeepsThePreviousFile()
{
    ScratchDir dir;
    QJsonObject top{{"items", QJsonArray{cardJson(makeCard("10.0.0.2", "6800", "kept"))}}};
    const QByteArray before = QJsonDocument(top).toJson(QJsonDocument::Compact);
    QVERIFY(dir.write(File, before));
    auto store = std::make_unique<IpCardStore>();
    store->setItems({makeCard("10.0.0.3", "6800", "a much longer list that does not fit"), makeCard("10.0.0.4", "6800")});
    {
        FileSizeLimit fullDisk(16);
        QVERIFY(fullDisk.active);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("can't save the card list"));
        store.reset(); // saves
    }
    QCOMPARE(dir.read(File), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{File}); // no temporary left behind
}

QTEST_MAIN(tst_IpCardStore)
#include "tst_IpCardStore.moc"
