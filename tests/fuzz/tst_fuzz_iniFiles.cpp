// The INI files as anything may have left them: the program's own files mutated byte by byte, cut
// short, spliced with INI syntax (sections, escapes, quotes, "@Variant(" payloads), or plain
// garbage. Reading the settings never fails and never writes, the fallbacks always hold; the
// alias store always keeps 64 input and 64 output names, and what it loaded and changed is what
// the next store loads.
#include "FuzzInput.h"
#include "ScratchDir.h"
#include "settings/AliasStore.h"
#include "settings/SettingsSnapshot.h"
#include "settings/SettingsStore.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QtTest>

namespace {

// The file names come from the stores themselves, so the scratch files sit where the code reads.
const QString UserData = QString::fromLatin1(SettingsStore::UserDataFile);
const QString AppConfig = QString::fromLatin1(SettingsStore::AppConfigFile);
const QString Aliases = QString::fromLatin1(AliasStore::FileName);
constexpr int Channels = AliasStore::ChannelCount;

// Fragments used to start random lines and handed to mutation: section headers, separators,
// comment and escape characters, QSettings' percent and @ forms, line ends, and key names the
// program uses.
const QList<QByteArray> IniTokens = {
    "[", "]", "[General]", "[InputAlias]", "[OutputAlias]", "[%General]", "=", "==", ";", "#", "\\", "\\\n",
    "\"", "\\\"", ",", ", ", "%", "%U", "%2F", "%31", "/", "\r\n", "\n\n", "\t", QByteArray(1, '\0'),
    "@Variant(", "@ByteArray(", "@Invalid()", "@Rect(1 2 3 4)", "@Size(", "@Point(", ")", "@@",
    "\\x4e2d", "\\0", "\xef\xbb\xbf", "\xc3\x28", "1=", "64=", "65=", "0=", "-1=", "Port=", "Baud=", "id=",
    "IPAdd=", "NetPort=", "langType=", "type=", "audio=", "ConnectType="};

// A well-formed user data file, which randomIni cuts short, extends or mutates.
const QByteArray UserDataContent = "[General]\nPort=COM3\nBaud=115200\nid=2\naudio=1\nConnectType=1\n"
                                "IPAdd=192.168.1.168\nNetPort=6800\n";
const QByteArray AppConfigContent = "[General]\nlangType=1\ntype=0\n";

// A QVariant in QSettings' own "@Variant(...)" form: a type number and random stream bytes, so the
// reader's deserialization meets lists with absurd counts and strings with absurd lengths.
QByteArray variantPayload(FuzzInput &in)
{
    static const QList<int> types = {QMetaType::QString, QMetaType::QStringList, QMetaType::QVariantList,
                                     QMetaType::QVariantMap, QMetaType::QByteArray, QMetaType::QDateTime,
                                     QMetaType::QUrl, QMetaType::QRegExp, QMetaType::QLocale, 0xffff};
    QByteArray stream;
    const quint32 type = static_cast<quint32>(in.pick(types));
    // The type goes first as four bytes, most significant first, so a type of 0x0102 gives 00 00
    // 01 02.
    for (int shift = 24; shift >= 0; shift -= 8)
        stream.append(static_cast<char>((type >> shift) & 0xff));
    stream.append('\0'); // not null
    // Half the streams put four fixed bytes after the flag before a few random ones, so the reader
    // meets a huge leading value. The rest are up to 24 random bytes.
    stream += in.chance(50) ? QByteArray("\x7f\xff\xff\xff", 4) + in.bytes(in.number(0, 12)) : in.bytes(in.number(0, 24));
    QByteArray escaped; // every byte as "\\xNN", so that no digit after it joins the number
    for (const char c : stream)
        escaped += "\\x" + QByteArray(1, c).toHex();
    return "@Variant(" + escaped + ")";
}

QByteArray randomLine(FuzzInput &in)
{
    // Each line opens with a token. Three in ten go on with a variant payload, the rest with up to
    // 30 characters of text in UTF-8.
    QByteArray line = in.pick(IniTokens);
    if (in.chance(30))
        return line + variantPayload(in) + '\n';
    return line + in.text(in.number(0, 30)).toUtf8() + '\n';
}

QByteArray randomIni(FuzzInput &in, const QByteArray &valid)
{
    // Case 0 cuts the valid file short, 1 makes random lines (alone or after the valid file), 2 is
    // raw random bytes, and 3 and 4 mutate the valid file.
    switch (in.number(0, 4)) {
    case 0: return valid.left(in.number(0, valid.size()));
    case 1: {
        QByteArray lines;
        for (int n = in.number(0, 12); n > 0; --n)
            lines += randomLine(in);
        return in.chance(50) ? valid + lines : lines;
    }
    case 2: return in.bytes(in.number(0, 200));
    default: return in.mutated(valid, IniTokens);
    }
}

// An alias file as the program writes it, with names of any characters.
QByteArray wellFormedAliasFile(FuzzInput &in)
{
    QByteArray content;
    for (const char *group : {"[InputAlias]\n", "[OutputAlias]\n"}) {
        content += group;
        for (int n = 1; n <= Channels; ++n) {
            if (in.chance(95))
                content += QByteArray::number(n) + '=' + in.text(in.number(0, 12)).toUtf8().replace('\n', ' ') + '\n';
        }
    }
    return content;
}

// Inputs first, then outputs, 2 * Channels names in all, so one list compares the whole store.
QStringList aliasesOf(const AliasStore &store)
{
    QStringList all;
    for (int i = 0; i < Channels; ++i)
        all << store.inputAlias(i);
    for (int i = 0; i < Channels; ++i)
        all << store.outputAlias(i);
    return all;
}

QStringList keysOf(const QString &group)
{
    QSettings file(Aliases, QSettings::IniFormat);
    file.beginGroup(group);
    // childKeys lists only keys directly in the group, not those of nested groups such as
    // InputAlias/1.
    return file.childKeys();
}

} // namespace

class tst_fuzz_iniFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void randomSettingsFiles();
    void nastySettingsFiles_data();
    void nastySettingsFiles();
    void randomAliasFiles();
    void nastyAliasFiles_data();
    void nastyAliasFiles();

private:
    void readSettings(const QByteArray &userData, const QByteArray &appConfig);
    void loadAndSaveAliases(const QByteArray &content);
};

void tst_fuzz_iniFiles::initTestCase()
{
    // The alias store logs each load, and QVariant warns of every unknown type a payload names.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.warning=false"));
}

void tst_fuzz_iniFiles::readSettings(const QByteArray &userData, const QByteArray &appConfig)
{
    ScratchDir dir; // a new path each time: QSettings caches what it read per file name
    QVERIFY(dir.write(UserData, userData));
    QVERIFY(dir.write(AppConfig, appConfig));
    const SettingsSnapshot s = SettingsSnapshot::fromStore();
    QVERIFY(!s.port.isEmpty());
    QVERIFY(!s.baud.isEmpty());
    QVERIFY(!s.ipAdd.isEmpty());
    QVERIFY(!s.netPort.isEmpty());
    QVERIFY(s.id != -1);
    // Reading never rewrites the operator's files, however odd they are.
    QCOMPARE(dir.read(UserData), userData);
    QCOMPARE(dir.read(AppConfig), appConfig);
}

void tst_fuzz_iniFiles::randomSettingsFiles()
{
    const int rounds = FuzzInput::rounds(2500);
    for (int r = 0; r < rounds; ++r) {
        FuzzInput in(FuzzInput::baseSeed() + r);
        // Drawn into its own variable first, because the order in which C++ evaluates function
        // arguments is unspecified. Two randomIni calls as arguments could take their draws in
        // either order.
        const QByteArray userData = randomIni(in, UserDataContent);
        readSettings(userData, randomIni(in, AppConfigContent));
        // A failed check returns only from readSettings, so this check stops the loop at the first
        // failing round.
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_fuzz_iniFiles::nastySettingsFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    for (const auto &nasty : FuzzInput::nastyBytes()) {
        QTest::newRow(nasty.first.constData()) << nasty.second;
        // Each nasty input also goes in as the values of Port, Baud and id inside a proper General
        // section.
        QTest::newRow(("values of " + nasty.first).constData())
            << "[General]\nPort=" + nasty.second + "\nBaud=" + nasty.second + "\nid=" + nasty.second + "\n";
    }
    // Empty and quoted empty values must still end in non-empty settings.
    QTest::newRow("empty values") << QByteArray("[General]\nPort=\nBaud=\"\"\nIPAdd=\nNetPort=\"\"\nid=\n");
    // QSettings reads an unquoted comma as a list separator, so Port=a,b gives a string list
    // instead of text.
    QTest::newRow("lists instead of text") << QByteArray("[General]\nPort=a,b\nBaud=,\nIPAdd=1, 2\nNetPort=\",\"\n");
    QTest::newRow("variants instead of text")
        << QByteArray("[General]\nPort=@Invalid()\nBaud=@Rect(1 2 3 4)\nIPAdd=@ByteArray()\nNetPort=@Variant(\\0\\0\\0\\x7f\\0)\n");
    QTest::newRow("a list with an absurd count")
        << QByteArray("[General]\nPort=@Variant(\\0\\0\\0\\v\\0\\x7f\\xff\\xff\\xff)\nid=@Variant(\\0\\0\\0\\t\\0\\xff\\xff\\xff\\xff)\n");
    QTest::newRow("a string with an absurd length")
        << QByteArray("[General]\nPort=@Variant(\\0\\0\\0\\n\\0\\x7f\\xff\\xff\\xfe)\n");
    QTest::newRow("keys outside the section") << QByteArray("Port=x\n[Other]\nBaud=y\n[General\nid=3\n");
    QTest::newRow("escapes") << QByteArray("[General]\nPort=\\\nBaud=\\x\nIPAdd=\"\\0\nNetPort=%U\n");
    QTest::newRow("a thousand sections") << QByteArray("[s]\nk=v\n").repeated(1000);
    // A single key of 1 << 20 bytes, with no section header.
    QTest::newRow("a key of a megabyte") << QByteArray(1 << 20, 'P') + "=1\n";
}

void tst_fuzz_iniFiles::nastySettingsFiles()
{
    QFETCH(QByteArray, content);
    // The same content serves as both files, so each row tests both readers.
    readSettings(content, content);
}

// Loads the file, sets the last name of each list and one name past each end, and then checks the
// saved keys and a second load.
void tst_fuzz_iniFiles::loadAndSaveAliases(const QByteArray &content)
{
    ScratchDir dir;
    QVERIFY(dir.write(Aliases, content));
    QStringList expected;
    {
        AliasStore store;
        expected = aliasesOf(store);
        // Whatever the file held, each list has exactly Channels names.
        QCOMPARE(expected.size(), 2 * Channels);
        // The last position of each list exists, the one after it does not.
        store.setInputAlias(Channels - 1, QStringLiteral("last input"));
        store.setOutputAlias(Channels - 1, QStringLiteral("last output"));
        // Index Channels is one past the end. Expected keeps its values there, so any write that
        // lands in the lists shows up in the compare below.
        store.setInputAlias(Channels, QStringLiteral("beyond"));
        store.setOutputAlias(Channels, QStringLiteral("beyond"));
        // With 64 channels these are positions 63 (last input) and 127 (last output) of the
        // combined list.
        expected[Channels - 1] = QStringLiteral("last input");
        expected[2 * Channels - 1] = QStringLiteral("last output");
        QCOMPARE(aliasesOf(store), expected);
    } // saves
    // After the save, every key from 1 to Channels exists in both groups, even where the file
    // lacked it or held a list or variant.
    for (const QString &group : {QStringLiteral("InputAlias"), QStringLiteral("OutputAlias")}) {
        const QStringList keys = keysOf(group);
        for (int n = 1; n <= Channels; ++n)
            QVERIFY2(keys.contains(QString::number(n)), qPrintable(group + ' ' + QString::number(n)));
    }
    // A new store must load what the first one held, including the two names set at the ends.
    AliasStore again;
    QCOMPARE(aliasesOf(again), expected);
}

void tst_fuzz_iniFiles::randomAliasFiles()
{
    const int rounds = FuzzInput::rounds(300);
    for (int r = 0; r < rounds; ++r) {
        FuzzInput in(FuzzInput::baseSeed() + r);
        // wellFormedAliasFile draws from the stream before randomIni starts, so each seed gives
        // one fixed file.
        loadAndSaveAliases(randomIni(in, wellFormedAliasFile(in)));
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_fuzz_iniFiles::nastyAliasFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    for (const auto &nasty : FuzzInput::nastyBytes()) {
        QTest::newRow(nasty.first.constData()) << nasty.second;
        QTest::newRow(("names of " + nasty.first).constData())
            << "[InputAlias]\n1=" + nasty.second + "\n[OutputAlias]\n64=" + nasty.second + "\n";
    }
    // Keys 0, 65, -1, 1.5 and 01 are not the plain numbers 1 to 64, yet a save must still give
    // keys 1 to 64.
    QTest::newRow("keys out of range") << QByteArray("[InputAlias]\n0=a\n65=b\n-1=c\n1.5=d\n01=e\n");
    // Which 1= wins is up to QSettings. The test only asks that the store and the store loaded
    // after it agree.
    QTest::newRow("groups twice") << QByteArray("[InputAlias]\n1=a\n[OutputAlias]\n1=b\n[InputAlias]\n1=c\n2=d\n");
    QTest::newRow("nested group names") << QByteArray("[InputAlias/1]\nx=1\n[InputAlias%2F2]\ny=2\n");
    QTest::newRow("lists and variants as names")
        << QByteArray("[InputAlias]\n1=a,b\n2=@Invalid()\n3=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\0\\x5)\n4=@ByteArray(x)\n");
    QTest::newRow("a list with an absurd count") << QByteArray("[InputAlias]\n1=@Variant(\\0\\0\\0\\v\\0\\x7f\\xff\\xff\\xff)\n");
    QTest::newRow("quotes and escapes") << QByteArray("[InputAlias]\n1=\"unclosed\n2=\\\n3=\\x4e2d\\x6587\n4=;not a comment\n");
    QTest::newRow("no line ends") << QByteArray("[InputAlias]1=a[OutputAlias]2=b");
}

void tst_fuzz_iniFiles::nastyAliasFiles()
{
    QFETCH(QByteArray, content);
    loadAndSaveAliases(content);
}

QTEST_GUILESS_MAIN(tst_fuzz_iniFiles)
#include "tst_fuzz_iniFiles.moc"
