/*
 * Exercises the preset file store in a scratch folder: presets are written by one PresetStore and
 * read back by another, so every check goes through the file on disk. Helpers build a full preset
 * and a wall-only preset and splice one changed key into an otherwise valid file, which lets each
 * data row probe a single rule of the file format. Other cases make the folder read-only, fill the
 * disk, hold the lock or drop to an unprivileged identity, and check that a failed change reports
 * an error and leaves the file byte for byte as it was.
 */
#include "FullDisk.h"
#include "ScratchDir.h"
#include "Unprivileged.h"
#include "settings/PresetStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QtTest>

#include <sys/stat.h>

// Lets QList<Preset> serve as a column type in the data-driven tests.
Q_DECLARE_METATYPE(Preset)

namespace {

// The store's file name, used relative to the working folder; the tests reach the same file both
// through dir and through QDir::current().
const QString File = QString::fromLatin1(PresetStore::FileName);

// Fills every part of a preset, with the wall at values the rejection rows show to be range edges:
// 15 rows is accepted where 16 is not, and gaps of 255 and 0 are accepted where 256 and -1 are
// not. Routes step by 7 modulo InputCount, so outputs are not simply mapped to inputs in order.
Preset fullPreset(const QString &name)
{
    Preset p;
    p.name = name;
    for (int k = 0; k < Preset::OutputCount; ++k)
        p.routes.insert(k, (k * 7) % Preset::InputCount);
    p.hasWall = true;
    p.rows = 15;
    p.columns = 2;
    p.rowGap = 255;
    p.columnGap = 0;
    p.signal = Preset::Signal::Dp;
    p.audio = 4;
    p.resolution = 4;
    return p;
}

// Sets only the wall and leaves routes, signal, audio and resolution at Preset's defaults; its 1
// by 15 wall differs from fullPreset's 15 by 2, so a replaced entry can be told apart.
Preset wallOnly(const QString &name)
{
    Preset p;
    p.name = name;
    p.hasWall = true;
    p.rows = 1;
    p.columns = 15;
    p.rowGap = 10;
    p.columnGap = 20;
    return p;
}

// A valid entry of the file, with one key changed (or removed when value is undefined).
QByteArray fileWithEntry(const QString &key, const QJsonValue &value)
{
    QJsonObject entry = PresetJson::toObject(fullPreset(QStringLiteral("changed")));
    if (value.isUndefined())
        entry.remove(key);
    else
        entry.insert(key, value);
    // The good entry comes first, so the changed one always sits at position 2, which the skip
    // tests check; the name good is also what the duplicate-name row collides with.
    const QJsonObject good = PresetJson::toObject(wallOnly(QStringLiteral("good")));
    return QJsonDocument(QJsonObject{{"presets", QJsonArray{good, entry}}}).toJson();
}

QStringList namesOf(const QList<Preset> &presets)
{
    QStringList names;
    for (const Preset &p : presets)
        names << p.name;
    return names;
}

// Lists the files set aside next to the store's file: the file name, a dot, the kind (damaged or
// kept), a dash and a suffix.
QStringList asideFiles(const QString &kind)
{
    return QDir::current().entryList({File + "." + kind + "-*"}, QDir::Files);
}

} // namespace

class tst_PresetStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void presetsSurviveAWriteAndARead_data();
    void presetsSurviveAWriteAndARead();
    void theFileIsReplacedWholeAndReadable();
    void entriesTheDeviceCannotHoldAreSkipped_data();
    void entriesTheDeviceCannotHoldAreSkipped();
    void aDamagedFileIsKeptAside_data();
    void aDamagedFileIsKeptAside();
    void aFileWithUnreadEntriesIsCopiedBeforeItIsRewritten();
    void renameAndRemove_data();
    void renameAndRemove();
    void whatTheDeviceCannotHoldIsNotWritten_data();
    void whatTheDeviceCannotHoldIsNotWritten();
    void changesMadeMeanwhileByAnotherStoreAreKept();
    void aChangeThatWouldPassTheReadLimitIsRefused();
    void aCompactFileTooLargeToIndentCanStillBeChanged();
    void aFullDiskKeepsTheFileAndSaysSo_data();
    void aFullDiskKeepsTheFileAndSaysSo();
    void aChangeWaitsForAnotherProgramsLock();
    void aReadOnlyFolderReportsTheFailureAndKeepsEverything();
    void aDamagedFileThatCannotBeSetAsideIsNeverOverwritten();

private:
    // chmod returns 0 on success; the mode applies to the scratch folder itself.
    bool setFolderMode(mode_t mode) { return ::chmod(QFile::encodeName(dir->path()).constData(), mode) == 0; }

    // A fresh scratch folder for each test, made in init and dropped in cleanup.
    QScopedPointer<ScratchDir> dir;
};

void tst_PresetStore::init()
{
    dir.reset(new ScratchDir);
    QVERIFY(dir->isValid());
}

void tst_PresetStore::cleanup()
{
    // Some tests leave the folder at 0555, so it is made writable again first; otherwise the
    // scratch folder and its files could not be removed.
    setFolderMode(0700);
    dir.reset();
}

void tst_PresetStore::presetsSurviveAWriteAndARead_data()
{
    QTest::addColumn<QList<Preset>>("presets");
    Preset routesOnly;
    // A name with non-Latin characters checks that text survives the encoding.
    routesOnly.name = QStringLiteral("Lobby 大厅");
    // Reversed routes: output k goes to the last input minus k.
    for (int k = 0; k < Preset::OutputCount; ++k)
        routesOnly.routes.insert(k, Preset::InputCount - 1 - k);
    Preset signalAndAudio;
    signalAndAudio.name = QStringLiteral("hdmi3 ua1");
    signalAndAudio.signal = Preset::Signal::Hdmi3;
    signalAndAudio.audio = 1;
    Preset resolutionZero;
    resolutionZero.name = QStringLiteral("r0");
    // A preset holding only resolution 0 must still come back, so 0 has to count as a held value.
    resolutionZero.resolution = 0;

    QTest::newRow("everything") << QList<Preset>{fullPreset("all")};
    QTest::newRow("one part each") << QList<Preset>{routesOnly, wallOnly("wall"), signalAndAudio, resolutionZero};
}

void tst_PresetStore::presetsSurviveAWriteAndARead()
{
    QFETCH(QList<Preset>, presets);
    PresetStore store;
    for (const Preset &p : presets)
        QVERIFY(store.put(p));
    // A second store that loads from disk, so the comparison proves a round trip through the file
    // and not just the writer's memory.
    PresetStore reader;
    reader.load();
    QCOMPARE(reader.presets(), presets);
    // Nothing skipped and nothing set aside means the written file is valid throughout.
    QVERIFY(reader.skipped().isEmpty());
    QVERIFY(reader.keptAsideAs().isEmpty());
}

void tst_PresetStore::theFileIsReplacedWholeAndReadable()
{
    PresetStore store;
    QVERIFY(store.put(fullPreset("first")));
    Preset replaced = wallOnly("first"); // same name: replaces
    QVERIFY(store.put(replaced));
    QVERIFY(store.put(fullPreset("second")));

    // Nothing but the file itself is left in the folder: the new content went in by a rename.
    QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden), QStringList{File});
    const QJsonDocument doc = QJsonDocument::fromJson(dir->read(File));
    const QJsonArray list = doc.object().value("presets").toArray();
    QCOMPARE(list.size(), 2);
    // The replaced preset keeps its place at the front rather than moving to the end.
    QCOMPARE(list.at(0).toObject(), PresetJson::toObject(replaced));
    // 15 columns comes from wallOnly, which shows that the old full preset's 2 columns are gone.
    QCOMPARE(list.at(0).toObject().value("wall").toObject().value("columns").toInt(), 15);
    QCOMPARE(list.at(1).toObject().value("routes").toArray().size(), Preset::OutputCount);
    // The signal is written as the text DP, not as its enum number.
    QCOMPARE(list.at(1).toObject().value("input").toString(), QStringLiteral("DP"));
}

void tst_PresetStore::entriesTheDeviceCannotHoldAreSkipped_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("skippedReason"); // -1: the entry is kept
    QTest::addColumn<QString>("skippedKey");

    // Builds a file whose changed entry has the full preset's wall with one key replaced, so each
    // row breaks exactly one wall field.
    const auto wall = [](const char *key, const QJsonValue &value) {
        QJsonObject w = PresetJson::toObject(fullPreset("x")).value("wall").toObject();
        w.insert(key, value);
        return fileWithEntry("wall", w);
    };
    QJsonArray routes = PresetJson::toObject(fullPreset("x")).value("routes").toArray();
    // Copies of the full preset's routes, each broken one way: one route short, an input of 17, or
    // an input of 0.
    QJsonArray shortRoutes = routes;
    shortRoutes.removeLast();
    QJsonArray input17 = routes;
    input17[3] = 17;
    QJsonArray input0 = routes;
    input0[0] = 0;
    const int bad = PresetJson::Skipped::BadValue;

    // A key the format does not know is ignored and the entry is kept, hence -1 and no key.
    QTest::newRow("unknown key ignored") << fileWithEntry("colour", "blue") << -1 << QString();
    QTest::newRow("16 rows") << wall("rows", 16) << bad << "wall.rows";
    QTest::newRow("0 columns") << wall("columns", 0) << bad << "wall.columns";
    QTest::newRow("gap 256") << wall("rowGap", 256) << bad << "wall.rowGap";
    QTest::newRow("gap -1") << wall("columnGap", -1) << bad << "wall.columnGap";
    QTest::newRow("gap as text") << wall("columnGap", "20") << bad << "wall.columnGap";
    // 2.5 rows is not a whole number and counts as a bad value, just like text where a number
    // belongs.
    QTest::newRow("fraction") << wall("rows", 2.5) << bad << "wall.rows";
    QTest::newRow("wall not an object") << fileWithEntry("wall", 3) << bad << "wall";
    QTest::newRow("15 routes") << fileWithEntry("routes", shortRoutes) << bad << "routes";
    QTest::newRow("input 17") << fileWithEntry("routes", input17) << bad << "routes";
    QTest::newRow("input 0") << fileWithEntry("routes", input0) << bad << "routes";
    QTest::newRow("signal HDMI5") << fileWithEntry("input", "HDMI5") << bad << "input";
    // Signal names are matched regardless of case, so hdmi2 is kept.
    QTest::newRow("signal lower case") << fileWithEntry("input", "hdmi2") << -1 << QString();
    QTest::newRow("audio 5") << fileWithEntry("audio", 5) << bad << "audio";
    QTest::newRow("resolution 5") << fileWithEntry("resolution", 5) << bad << "resolution";
    // A missing, blank or over-long name all give NoName with no key.
    QTest::newRow("no name") << fileWithEntry("name", QJsonValue::Undefined) << int(PresetJson::Skipped::NoName)
                             << QString();
    QTest::newRow("blank name") << fileWithEntry("name", "  ") << int(PresetJson::Skipped::NoName) << QString();
    QTest::newRow("name too long") << fileWithEntry("name", QString(Preset::NameMaxLength + 1, 'n'))
                                   << int(PresetJson::Skipped::NoName) << QString();
    // good is already the first entry's name, which makes the second entry the duplicate.
    QTest::newRow("duplicate name") << fileWithEntry("name", "good") << int(PresetJson::Skipped::DuplicateName)
                                    << QString();
    // A raw file whose second entry is an array rather than an object.
    QTest::newRow("not an object")
        << QByteArray(R"({"presets":[{"name":"good","audio":2},[1,2]]})") << int(PresetJson::Skipped::NotAnObject)
        << QString();
    // An entry with a name and nothing else holds nothing for the device, so it is skipped.
    QTest::newRow("nothing held") << QByteArray(R"({"presets":[{"name":"good","audio":2},{"name":"x"}]})")
                                  << int(PresetJson::Skipped::NothingHeld) << QString();
}

void tst_PresetStore::entriesTheDeviceCannotHoldAreSkipped()
{
    QFETCH(QByteArray, content);
    QFETCH(int, skippedReason);
    QFETCH(QString, skippedKey);
    QVERIFY(dir->write(File, content));
    PresetStore store;
    store.load();

    QVERIFY(store.keptAsideAs().isEmpty());
    QCOMPARE(dir->read(File), content); // reading never changes the file
    // Whatever the second entry does, the first one is always read.
    QVERIFY(store.find("good"));
    if (skippedReason < 0) {
        QCOMPARE(store.presets().size(), 2);
        QVERIFY(store.skipped().isEmpty());
        return;
    }
    QCOMPARE(namesOf(store.presets()), QStringList{"good"});
    QCOMPARE(store.skipped().size(), 1);
    QCOMPARE(int(store.skipped().first().reason), skippedReason);
    // Positions count from 1, and the changed entry is second in the list.
    QCOMPARE(store.skipped().first().position, 2);
    QCOMPARE(store.skipped().first().key, skippedKey);
}

void tst_PresetStore::aDamagedFileIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("not JSON") << QByteArray("{\"presets\": [ {\"name\": \"a\"") << false;
    // An empty file counts as damaged too, not as an empty list.
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4) << false;
    QTest::newRow("a list, not an object") << QByteArray(R"([{"name":"a","audio":1}])") << false;
    QTest::newRow("no list of presets") << QByteArray(R"({"presets":{"name":"a"}})") << false;
    QTest::newRow("cannot be read") << QByteArray(R"({"presets":[{"name":"a","audio":1}]})") << true;
    // Only spaces, but more than the store will read, so the file is set aside on size alone.
    QTest::newRow("far too large") << QByteArray(PresetStore::MaxFileSize + 1, ' ') << false;
}

void tst_PresetStore::aDamagedFileIsKeptAside()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, unreadable);
    QVERIFY(dir->write(File, content));
    // Mode 0 makes the file unreadable; the unprivileged identity below keeps root from reading it
    // anyway.
    if (unreadable)
        QVERIFY(::chmod(qPrintable(File), 0) == 0);

    PresetStore store;
    // The folder stays writable for the unprivileged identity that reads the unreadable file.
    QVERIFY(setFolderMode(0777));
    {
        Unprivileged nobody; // so the unreadable file really cannot be read when root runs this
        store.load();
    }
    QVERIFY(store.presets().isEmpty());
    const QStringList aside = asideFiles("damaged");
    QCOMPARE(aside.size(), 1);
    // keptAsideAs names the same file that now sits where the damaged one was moved.
    QCOMPARE(QDir::current().absoluteFilePath(aside.first()), QFileInfo(store.keptAsideAs()).absoluteFilePath());
    // The aside name is the file name, then .damaged-, then 8 digits, a dash and 6 digits.
    QVERIFY(QRegularExpression(R"(^presets\.json\.damaged-\d{8}-\d{6}$)").match(aside.first()).hasMatch());
    // The damaged file is moved, not copied, so its own name is free afterwards.
    QVERIFY(!QFile::exists(File));
    // The aside file may keep mode 0 from the unreadable row, so it is opened up before reading.
    QVERIFY(::chmod(qPrintable(aside.first()), 0600) == 0);
    QCOMPARE(dir->read(aside.first()), content);

    // The next save starts a fresh file and leaves the damaged one alone.
    QVERIFY(store.put(wallOnly("new")));
    QCOMPARE(dir->read(aside.first()), content);
    PresetStore reader;
    reader.load();
    QCOMPARE(namesOf(reader.presets()), QStringList{"new"});
}

void tst_PresetStore::aFileWithUnreadEntriesIsCopiedBeforeItIsRewritten()
{
    const QByteArray withSkipped = fileWithEntry("audio", 9); // the second entry cannot be read
    QVERIFY(dir->write(File, withSkipped));
    PresetStore store;
    // put is called without load, so it reads the file itself and finds the skipped entry before
    // rewriting.
    QVERIFY(store.put(wallOnly("third")));

    // The original is copied aside byte for byte as a kept file, since the rewrite drops the entry
    // that could not be read.
    const QStringList kept = asideFiles("kept");
    QCOMPARE(kept.size(), 1);
    QCOMPARE(QFileInfo(store.copiedAsideAs()).fileName(), kept.first());
    QCOMPARE(dir->read(kept.first()), withSkipped);
    PresetStore reader;
    reader.load();
    // The good entry survives, the unreadable one is gone, and the new one comes last.
    QCOMPARE(namesOf(reader.presets()), (QStringList{"good", "third"}));

    // The rewritten file has nothing left to lose: the next change copies nothing.
    QVERIFY(store.put(wallOnly("fourth")));
    QVERIFY(store.copiedAsideAs().isEmpty());
    QCOMPARE(asideFiles("kept").size(), 1);
}

void tst_PresetStore::renameAndRemove_data()
{
    // Columns: the action, the preset acted on, the new name for a rename, the expected error, and
    // the names a fresh reader then sees.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("error"); // PresetStore::Error
    QTest::addColumn<QStringList>("namesAfter");

    const QStringList before{"a", "b"};
    QTest::newRow("rename") << "rename" << "a" << "c" << int(PresetStore::Error::None) << QStringList{"c", "b"};
    // Renaming a preset to its own name succeeds and changes nothing.
    QTest::newRow("rename to itself") << "rename" << "a" << "a" << int(PresetStore::Error::None) << before;
    QTest::newRow("rename onto another") << "rename" << "a" << "b" << int(PresetStore::Error::NameTaken) << before;
    // A blank new name gives BadName and leaves the list as it was.
    QTest::newRow("rename to blank") << "rename" << "a" << " " << int(PresetStore::Error::BadName) << before;
    QTest::newRow("rename a missing one") << "rename" << "z" << "y" << int(PresetStore::Error::NoSuchPreset)
                                          << before;
    QTest::newRow("remove") << "remove" << "a" << "" << int(PresetStore::Error::None) << QStringList{"b"};
    QTest::newRow("remove a missing one") << "remove" << "z" << "" << int(PresetStore::Error::NoSuchPreset)
                                          << before;
}

void tst_PresetStore::renameAndRemove()
{
    QFETCH(QString, action);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, error);
    QFETCH(QStringList, namesAfter);
    PresetStore store;
    QVERIFY(store.put(fullPreset("a")));
    QVERIFY(store.put(wallOnly("b")));
    const bool done = action == "rename" ? store.rename(from, to) : store.remove(from);
    // done must be true exactly when no error is expected; the error code is only read on failure.
    QCOMPARE(done, error == int(PresetStore::Error::None));
    if (!done)
        QCOMPARE(int(store.error()), error);
    PresetStore reader;
    reader.load();
    QCOMPARE(namesOf(reader.presets()), namesAfter);
    // The fresh reader and the store that made the change must see the same list, so memory and
    // file agree.
    QCOMPARE(namesOf(store.presets()), namesAfter);
    // The renamed preset keeps its routes, so a rename changes only the name.
    if (action == "rename" && done)
        QCOMPARE(reader.find(to)->routes, fullPreset("a").routes);
}

void tst_PresetStore::whatTheDeviceCannotHoldIsNotWritten_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("key");
    QTest::newRow("16 rows") << "rows" << 16 << "wall.rows";
    QTest::newRow("0 columns") << "columns" << 0 << "wall.columns";
    QTest::newRow("gap 256") << "rowGap" << 256 << "wall.rowGap";
    QTest::newRow("input 17") << "route" << 16 << "routes";
    QTest::newRow("audio 5") << "audio" << 5 << "audio";
    QTest::newRow("resolution 5") << "resolution" << 5 << "resolution";
}

void tst_PresetStore::whatTheDeviceCannotHoldIsNotWritten()
{
    QFETCH(QString, field);
    QFETCH(int, value);
    QFETCH(QString, key);
    Preset p = fullPreset("bad");
    // Pointers to the integer fields in the same order as names, so indexOf turns a field name
    // into its field: rowGap is index 2, giving &p.rowGap.
    int *targets[] = {&p.rows, &p.columns, &p.rowGap, &p.audio, &p.resolution};
    const QStringList names{"rows", "columns", "rowGap", "audio", "resolution"};
    if (field == "route")
        p.routes[7] = value;
    else
        *targets[names.indexOf(field)] = value;
    PresetStore store;
    // put checks ranges before writing: it fails with OutOfRange and names the bad key in the
    // file's terms, such as wall.rows.
    QVERIFY(!store.put(p));
    QCOMPARE(store.error(), PresetStore::Error::OutOfRange);
    QCOMPARE(store.badKey(), key);
    // No file appears, since this was the store's first and only write.
    QVERIFY(!QFile::exists(File));
}

void tst_PresetStore::changesMadeMeanwhileByAnotherStoreAreKept()
{
    // Two stores over one file, as two programs would be; panel's list does not yet hold the other
    // store's preset when panel removes its own.
    PresetStore panel;
    PresetStore commandLine;
    QVERIFY(panel.put(fullPreset("from the panel")));
    QVERIFY(commandLine.put(wallOnly("from the command line")));
    // remove must start from the file as it is now, since working from panel's own list would drop
    // the command line's preset.
    QVERIFY(panel.remove("from the panel"));
    QCOMPARE(namesOf(panel.presets()), QStringList{"from the command line"});
}

// Filled to just under the size it may be read at: a save that would pass it is refused and the
// file is left as it was; whatever was written is read back whole.
void tst_PresetStore::aChangeThatWouldPassTheReadLimitIsRefused()
{
    // Names of one length, so every entry takes the same bytes: the file's size is a + n * b, in
    // the compact form that a list too large for the indented one is written in.
    const Preset sample = fullPreset(QStringLiteral("preset 00000"));
    // Size of a compact file with one entry.
    const qint64 one = PresetJson::encode({sample}, QJsonDocument::Compact).size();
    // Bytes each further entry adds: the two-entry size minus the one-entry size.
    const qint64 each = PresetJson::encode({sample, sample}, QJsonDocument::Compact).size() - one;
    // If MaxFileSize were 1000, one 100 and each 50, fits would be 18: the 18-entry file takes 950
    // bytes, one more entry makes 1000, which is allowed, and another makes 1050, which is not.
    const qint64 fits = (PresetStore::MaxFileSize - one) / each; // the entries that still fit after these
    QList<Preset> many;
    // Five-digit numbers keep every name at 12 characters like the sample, and one more 000 and
    // one too many are 12 long as well.
    for (int i = 0; i < fits; ++i)
        many << fullPreset(QStringLiteral("preset %1").arg(i, 5, 10, QLatin1Char('0')));
    PresetStore store;
    // Written compact by hand, as another program might write it.
    QVERIFY(dir->write(File, PresetJson::encode(many, QJsonDocument::Compact)));
    QVERIFY(store.put(fullPreset(QStringLiteral("one more 000"))));
    store.load();
    QCOMPARE(store.presets().size(), many.size() + 1);
    QVERIFY(store.keptAsideAs().isEmpty());

    const QByteArray before = dir->read(File);
    // The second extra entry would pass the limit, so it is refused with TooLarge and the file
    // stays byte for byte.
    QVERIFY(!store.put(fullPreset(QStringLiteral("one too many"))));
    QCOMPARE(store.error(), PresetStore::Error::TooLarge);
    QCOMPARE(dir->read(File), before);
    store.load();
    QCOMPARE(store.presets().size(), many.size() + 1);
    QVERIFY(store.keptAsideAs().isEmpty());
    QVERIFY(store.remove(QStringLiteral("preset 00000"))); // shrinking is always allowed
}

// Another program may write the file without indentation: a list that fits only so is still
// changed (a delete above all), written compact.
void tst_PresetStore::aCompactFileTooLargeToIndentCanStillBeChanged()
{
    const Preset sample = fullPreset(QStringLiteral("preset 00000"));
    const qint64 each = PresetJson::encode({sample, sample}, QJsonDocument::Compact).size()
                        - PresetJson::encode({sample}, QJsonDocument::Compact).size();
    QList<Preset> many;
    // One entry fewer than would fill the limit in compact form; the two checks below prove the
    // list fits compact but not indented.
    for (int i = 0; i < PresetStore::MaxFileSize / each - 1; ++i)
        many << fullPreset(QStringLiteral("preset %1").arg(i, 5, 10, QLatin1Char('0')));
    const QByteArray compact = PresetJson::encode(many, QJsonDocument::Compact);
    QVERIFY(compact.size() <= PresetStore::MaxFileSize);
    QVERIFY(PresetJson::encode(many).size() > PresetStore::MaxFileSize);
    QVERIFY(dir->write(File, compact));

    PresetStore store;
    // On failure, the message shows the error as a number.
    QVERIFY2(store.remove(QStringLiteral("preset 00003")), qPrintable(QString::number(int(store.error()))));
    QVERIFY(store.rename(QStringLiteral("preset 00004"), QStringLiteral("renamed 0004")));
    PresetStore reader;
    reader.load();
    QCOMPARE(reader.presets().size(), many.size() - 1);
    QVERIFY(reader.find(QStringLiteral("renamed 0004")));
    QVERIFY(!reader.find(QStringLiteral("preset 00003")));
    QVERIFY(reader.keptAsideAs().isEmpty());
}

void tst_PresetStore::aFullDiskKeepsTheFileAndSaysSo_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("save") << "save";
    QTest::newRow("rename") << "rename";
    QTest::newRow("delete") << "delete";
}

// A full disk fails the change and says so; the file and every preset in it stay as they were.
void tst_PresetStore::aFullDiskKeepsTheFileAndSaysSo()
{
    QFETCH(QString, change);
    // disk provides this test's folder; fill and makeRoom below take away free space and give it
    // back.
    FullDisk disk;
    QVERIFY(disk.isValid());
    {
        // A store in its own scope writes the two presets while there is still room, and is gone
        // before the disk is filled.
        PresetStore first;
        QVERIFY(first.put(fullPreset("alpha")));
        QVERIFY(first.put(wallOnly("beta")));
    }
    const QByteArray before = disk.read(File);
    QVERIFY(disk.fill());

    PresetStore store;
    // The row picks the change, and each of the three must fail the same way.
    const bool changed = change == "save"     ? store.put(wallOnly("gamma"))
                         : change == "rename" ? store.rename("beta", "delta")
                                              : store.remove("beta");
    const PresetStore::Error error = store.error();
    const QString why = store.systemError();
    // Room is made before any check, since a failing check returns from the test and would leave
    // the disk full.
    disk.makeRoom();
    QVERIFY(!changed);
    QCOMPARE(error, PresetStore::Error::WriteFailed);
    QVERIFY(!why.isEmpty());
    QCOMPARE(disk.read(File), before);
    store.load();
    // A fresh load shows both presets still there.
    QCOMPARE(namesOf(store.presets()), (QStringList{"alpha", "beta"}));
    QVERIFY(store.keptAsideAs().isEmpty());
    QVERIFY(store.remove("beta")); // once there is room again
}

// Another program holds the file's lock (its change runs): a change waits for it, and one that
// waited in vain changes nothing and says why; once the lock is let go, changes go through.
void tst_PresetStore::aChangeWaitsForAnotherProgramsLock()
{
    PresetStore store;
    QVERIFY(store.put(fullPreset("kept")));
    const QByteArray before = dir->read(File);
    // A lock on the same path the store uses, File with .lock, taken by another holder without
    // waiting.
    QLockFile other(File + ".lock");
    QVERIFY(other.tryLock(0));
    // The store waits for the lock, then gives up with Locked, and its system error names the lock
    // file.
    QVERIFY(!store.remove("kept"));
    QCOMPARE(store.error(), PresetStore::Error::Locked);
    QVERIFY2(store.systemError().contains(File + ".lock"), qPrintable(store.systemError()));
    QCOMPARE(dir->read(File), before);
    other.unlock();
    // Once the lock is released, the same remove succeeds.
    QVERIFY(store.remove("kept"));
    QCOMPARE(namesOf(store.presets()), QStringList());
}

void tst_PresetStore::aReadOnlyFolderReportsTheFailureAndKeepsEverything()
{
    PresetStore store;
    QVERIFY(store.put(fullPreset("kept")));
    const QByteArray before = dir->read(File);
    // 0555 lets the folder be read but not written, so no new file or rename can be made in it.
    QVERIFY(setFolderMode(0555));
    // Set to true, so only a returned false passes the checks after the block.
    bool saved = true, renamed = true, removed = true;
    {
        Unprivileged nobody;
        saved = store.put(wallOnly("new"));
        QCOMPARE(store.error(), PresetStore::Error::WriteFailed);
        QVERIFY(!store.systemError().isEmpty());
        renamed = store.rename("kept", "other");
        removed = store.remove("kept");
    }
    QVERIFY(!saved);
    QVERIFY(!renamed);
    QVERIFY(!removed);
    // The store's own list is unchanged after all three failed changes.
    QCOMPARE(namesOf(store.presets()), QStringList{"kept"});
    QCOMPARE(dir->read(File), before);
}

void tst_PresetStore::aDamagedFileThatCannotBeSetAsideIsNeverOverwritten()
{
    const QByteArray damaged("not json at all");
    QVERIFY(dir->write(File, damaged));
    // The file itself is writable, so only the read-only folder stops it being set aside; the
    // store must refuse to save rather than write over it.
    QVERIFY(::chmod(qPrintable(File), 0666) == 0);
    QVERIFY(setFolderMode(0555));
    PresetStore store;
    bool saved = true;
    {
        Unprivileged nobody;
        store.load();
        saved = store.put(wallOnly("new"));
    }
    QVERIFY(!saved);
    QCOMPARE(store.error(), PresetStore::Error::FileStuck);
    // Nothing was set aside, and the damaged content is left exactly as it was.
    QVERIFY(store.keptAsideAs().isEmpty());
    QCOMPARE(dir->read(File), damaged);
}

QTEST_GUILESS_MAIN(tst_PresetStore)
#include "tst_PresetStore.moc"
