// The card file "ipmanager" as anything may have left it: valid files mutated byte by byte or cut
// short, members of the wrong types, deep nesting, huge lists. Loading never fails; each item of
// a usable file becomes one card whose fields are the item's string members (anything else reads
// empty); saving afterwards writes compact JSON with an "items" array that loads back to the same
// list, and keeps the file's other members.
#include "FuzzInput.h"
#include "ScratchDir.h"
#include "panels/IpCardStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QtTest>

namespace {

// The name comes from the store itself, so the scratch file sits where IpCardStore reads.
const QString File = QString::fromLatin1(IpCardStore::FileName);
// Kept in the order of fieldsOf, so a loaded card and an expected list compare field by field.
const QStringList CardKeys = {"ip", "port", "subnet", "gateway", "mac", "alias"};
const QStringList SortedCardKeys = {"alias", "gateway", "ip", "mac", "port", "subnet"}; // as QJsonObject lists them
// Fragments handed to FuzzInput::mutated, so that mutations touch JSON syntax, escapes and the
// card keys, not only random bytes.
const QList<QByteArray> JsonTokens = {
    "{", "}", "[", "]", "\"", ":", ",", "null", "true", "1e999", "-0", "\"\\u0000\"", "\"\\ud800\"", "\\",
    "\"items\"", "{\"items\":", "[[[[[[[[", "\"ip\":5", "\xef\xbb\xbf", "\"\xff\xfe\"", " \n\t"};

QStringList fieldsOf(const IpCardInfo &card)
{
    return {card.ip, card.port, card.subnet, card.gateway, card.mac, card.alias};
}

QList<QStringList> fieldsOf(const QList<IpCardInfo> &cards)
{
    QList<QStringList> all;
    for (const IpCardInfo &card : cards)
        all << fieldsOf(card);
    return all;
}

// The list a file must load as: the string members of each item of a top-level "items" array.
QList<QStringList> expectedCards(const QJsonDocument &document)
{
    QList<QStringList> cards;
    // A document that is no object, or has no array under items, gives an empty list. An item that
    // is no object reads as an empty object and so still gives one card of six empty fields.
    for (const QJsonValue &item : document.object().value(QStringLiteral("items")).toArray()) {
        QStringList fields;
        for (const QString &key : CardKeys) {
            const QJsonValue v = item.toObject().value(key);
            // Numbers, booleans, null, arrays and objects all read as empty, so {"ip":5} gives an
            // empty ip.
            fields << (v.isString() ? v.toString() : QString());
        }
        cards << fields;
    }
    return cards;
}

QJsonValue randomValue(FuzzInput &in, int depth)
{
    // Deeper than 3, only cases 0 to 4 are drawn, so no further array or object is made and the
    // recursion ends.
    switch (in.number(0, depth > 3 ? 4 : 6)) {
    case 0: return QJsonValue();
    case 1: return in.chance(50);
    case 2: return in.number(-100000, 100000) / 7.0;
    case 3:
    case 4: return in.text(in.number(0, 30));
    case 5: {
        QJsonArray a;
        for (int n = in.number(0, 4); n > 0; --n)
            a.append(randomValue(in, depth + 1));
        return a;
    }
    default: {
        QJsonObject o;
        for (int n = in.number(0, 4); n > 0; --n)
            o.insert(in.chance(50) ? in.pick(CardKeys) : in.text(in.number(0, 8)), randomValue(in, depth + 1));
        return o;
    }
    }
}

QJsonObject randomCard(FuzzInput &in)
{
    QJsonObject card;
    for (const QString &key : CardKeys) {
        // Each key is there nine times in ten and is mostly a string of up to 24 characters.
        // Otherwise it holds a random value that may be a number, array or object where the store
        // expects text.
        if (in.chance(90))
            card.insert(key, in.chance(80) ? QJsonValue(in.text(in.number(0, 24))) : randomValue(in, 2));
    }
    return card;
}

// A file as the program writes it, or indented by hand, sometimes with members of its own and
// items that are not cards.
QByteArray wellFormedFile(FuzzInput &in)
{
    QJsonArray items;
    for (int n = in.number(0, 8); n > 0; --n)
        items.append(in.chance(90) ? QJsonValue(randomCard(in)) : randomValue(in, 1));
    QJsonObject top{{QStringLiteral("items"), items}};
    // About three files in ten get extra top-level members, which a save must keep.
    for (int n = in.chance(30) ? in.number(1, 3) : 0; n > 0; --n)
        top.insert(in.text(in.number(1, 8)), randomValue(in, 1));
    return QJsonDocument(top).toJson(in.chance(50) ? QJsonDocument::Compact : QJsonDocument::Indented);
}

QByteArray randomFile(FuzzInput &in)
{
    const QByteArray valid = wellFormedFile(in);
    // Cases 3, 4 and 5 all mutate, so half the files are mutated, and one in six each is left
    // whole, cut short, or any JSON value.
    switch (in.number(0, 5)) {
    case 0: return valid;
    case 1: return valid.left(in.number(0, valid.size())); // cut short, as by a crash
    case 2: return QJsonDocument::fromVariant(randomValue(in, 0).toVariant()).toJson();
    default: return in.mutated(valid, JsonTokens);
    }
}

// nested(2, "1") gives "[[1]]".
QByteArray nested(int depth, const QByteArray &inside)
{
    return QByteArray(depth, '[') + inside + QByteArray(depth, ']');
}

} // namespace

class tst_fuzz_cardFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void randomFiles();
    void nastyFiles_data();
    void nastyFiles();

private:
    void loadAndSave(const QByteArray &content);
};

void tst_fuzz_cardFile::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); // every store logs its folder
}

// Writes the content as the card file in a fresh scratch folder and loads it through IpCardStore.
// It then checks the loaded list, the file the store wrote and a second load of that file.
void tst_fuzz_cardFile::loadAndSave(const QByteArray &content)
{
    ScratchDir dir;
    QVERIFY(dir.write(File, content));
    // Parsed here on its own: content that does not parse gives a null document, and so an empty
    // expected list and no other members.
    const QJsonDocument original = QJsonDocument::fromJson(content);

    QList<IpCardInfo> loaded;
    {
        // The inner scope ends the store before the file is read back, so the read below sees its
        // save.
        IpCardStore store;
        loaded = store.items();
    } // saves
    QCOMPARE(fieldsOf(loaded), expectedCards(original));

    const QByteArray saved = dir.read(File);
    QJsonParseError error;
    const QJsonDocument written = QJsonDocument::fromJson(saved, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(written.isObject());
    // Comparing with the compact form of the same document requires the saved bytes to be exactly
    // compact JSON, with no indentation.
    QCOMPARE(saved, written.toJson(QJsonDocument::Compact));
    const QJsonValue items = written.object().value(QStringLiteral("items"));
    QVERIFY(items.isArray());
    QCOMPARE(items.toArray().size(), loaded.size());
    for (const QJsonValue &item : items.toArray()) {
        // Every saved card has all six keys as strings, even when the loaded item had none of
        // them.
        QCOMPARE(item.toObject().keys(), SortedCardKeys);
        for (const QJsonValue &field : item.toObject())
            QVERIFY(field.isString());
    }
    // Members other than items must come back unchanged. For content that did not parse, both
    // sides are empty objects.
    QJsonObject others = written.object();
    others.remove(QStringLiteral("items"));
    QJsonObject originalOthers = original.object();
    originalOthers.remove(QStringLiteral("items"));
    QCOMPARE(others, originalOthers);

    // A second store on the saved file must load the same list, which closes the round trip.
    IpCardStore again;
    QCOMPARE(fieldsOf(again.items()), fieldsOf(loaded));
}

void tst_fuzz_cardFile::randomFiles()
{
    const int rounds = FuzzInput::rounds(800);
    for (int r = 0; r < rounds; ++r) {
        // Each round has its own seed: the base seed plus the round index.
        FuzzInput in(FuzzInput::baseSeed() + r);
        loadAndSave(randomFile(in));
        // A failed QCOMPARE returns only from loadAndSave, so this check stops the loop at the
        // first failing round.
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_fuzz_cardFile::nastyFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    for (const auto &nasty : FuzzInput::nastyBytes())
        QTest::newRow(nasty.first.constData()) << nasty.second;
    const QByteArray card = R"({"ip":"10.0.0.2","port":"6800","subnet":"255.0.0.0","gateway":"10.0.0.1","mac":"m","alias":"a"})";
    // A thousand levels under a member other than items: the list loads empty, but a save must
    // keep that member as it was.
    QTest::newRow("nested just within the parser's limit")
        << R"({"items":[],"deep":)" + nested(1000, "1") + "}";
    // If this fails to parse, as the row expects, the expected list is empty, and the store must
    // load nothing from it either.
    QTest::newRow("nested beyond the parser's limit") << R"({"items":)" + nested(100000, card) + "}";
    QTest::newRow("nested objects") << QByteArray(R"({"a":)").repeated(5000) + "{}" + QByteArray(5000, '}');
    QTest::newRow("twenty thousand cards") << R"({"items":[)" + (card + ',').repeated(19999) + card + "]}";
    QTest::newRow("one card on a very long line")
        << R"({"items":[{"alias":")" + QByteArray(1000000, 'z') + R"("}]})";
    QTest::newRow("NUL and lone surrogate escapes")
        << QByteArray(R"({"items":[{"ip":"\u0000","alias":"\ud800x","mac":"\udc00"}]})");
    QTest::newRow("raw NUL inside a string") << QByteArray("{\"items\":[{\"ip\":\"1\0002\"}]}", 23);
    QTest::newRow("invalid UTF-8 inside a string") << QByteArray("{\"items\":[{\"ip\":\"\xc3\x28\xff\"}]}");
    // The expected list follows whichever items fromJson keeps, so the store is held to the parser
    // instead of to a chosen one.
    QTest::newRow("items twice") << QByteArray(R"({"items":[{"ip":"first"}],"items":[{"ip":"second"}]})");
    QTest::newRow("wrong types everywhere")
        << QByteArray(R"({"items":[1,"x",null,true,[],{"ip":{},"port":[],"subnet":1e308,"gateway":false,"mac":null}]})");
    QTest::newRow("a number at the top") << QByteArray("1e999");
    QTest::newRow("trailing garbage") << card + "}}}";
}

void tst_fuzz_cardFile::nastyFiles()
{
    QFETCH(QByteArray, content);
    loadAndSave(content);
}

QTEST_GUILESS_MAIN(tst_fuzz_cardFile)
#include "tst_fuzz_cardFile.moc"
