// matrixctl and the presets file: only the preset commands touch presets.json, and setting a file
// aside is said; preset changes made by several matrixctl at once all hold; names are printed so
// that they can neither break a line nor steer the terminal. Each case has a folder of its own.
#include "CtlProcess.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "settings/PresetJson.h"

#include <QDir>
#include <QtTest>

namespace {

// Name of the presets file in each case's folder, also the stem of the set-aside files.
const QString File = QStringLiteral("presets.json");

// Only the name and a 2 by 3 wall are set, which is enough for a preset to be listed and kept.
Preset wall(const QString &name)
{
    Preset p;
    p.name = name;
    p.hasWall = true;
    p.rows = 2;
    p.columns = 3;
    return p;
}

// Names run "preset 0" to "preset count-1", all distinct, so each deleter removes a different
// entry.
QList<Preset> numbered(int count)
{
    QList<Preset> presets;
    for (int i = 0; i < count; ++i)
        presets << wall(QStringLiteral("preset %1").arg(i));
    return presets;
}

QStringList asideFiles(const ScratchDir &dir)
{
    // Set-aside copies are named presets.json.damaged- followed by any suffix; the pattern counts
    // every such file.
    return QDir(dir.path()).entryList({File + ".damaged-*"}, QDir::Files);
}

} // namespace

class tst_matrixctl_presetfile : public QObject
{
    Q_OBJECT

private slots:
    void onlyPresetCommandsTouchTheFile_data();
    void onlyPresetCommandsTouchTheFile();
    void settingTheFileAsideIsSaid_data();
    void settingTheFileAsideIsSaid();
    void deletesAtOnceAllHold();
    void namesAreListedWithoutControlCharacters();
};

void tst_matrixctl_presetfile::onlyPresetCommandsTouchTheFile_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("status") << QStringList{"status"};
    QTest::newRow("audio") << QStringList{"audio", "2"};
    QTest::newRow("send") << QStringList{"send", "HWC"};
}

void tst_matrixctl_presetfile::onlyPresetCommandsTouchTheFile()
{
    QFETCH(QStringList, command);
    ScratchDir dir;
    // The file cannot be parsed; a command other than preset must leave it byte for byte and set
    // nothing aside.
    QVERIFY(dir.write(File, "{ not json"));
    TcpPeer peer;
    // The result is not checked: whatever the command does against the peer, only the file matters
    // here.
    runMatrixctl(QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(peer.port())} + command, dir.path());
    QCOMPARE(dir.read(File), QByteArray("{ not json"));
    QCOMPARE(asideFiles(dir), QStringList());
}

void tst_matrixctl_presetfile::settingTheFileAsideIsSaid_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("list") << QStringList{"preset", "list"} << 0;
    // The set-aside file leaves no presets, so listing succeeds with nothing and deleting "x" is
    // bad input.
    QTest::newRow("delete") << QStringList{"preset", "delete", "x"} << 2;
}

void tst_matrixctl_presetfile::settingTheFileAsideIsSaid()
{
    QFETCH(QStringList, command);
    QFETCH(int, exitCode);
    ScratchDir dir;
    QVERIFY(dir.write(File, "{ not json"));
    const CtlResult r = runMatrixctl(command, dir.path());
    QCOMPARE(r.exitCode, exitCode);
    const QStringList aside = asideFiles(dir);
    QCOMPARE(aside.size(), 1);
    // The copy set aside keeps the unreadable bytes unchanged.
    QCOMPARE(dir.read(aside.first()), QByteArray("{ not json"));
    const QString said = QStringLiteral("matrixctl: note: presets.json could not be read; it is kept as %1\n").arg(aside.first());
    QVERIFY2(r.err.startsWith(said), qPrintable(r.err));
    // The note must appear once, at the start of standard error.
    QCOMPARE(r.err.count(said), 1);
}

// Several deletes started together: each reads, changes and writes the whole file, so without a
// lock a later writer puts back what an earlier one deleted. A large file widens the window.
void tst_matrixctl_presetfile::deletesAtOnceAllHold()
{
    // 3000 presets and 4 deleters: each round must leave exactly 2996.
    constexpr int Count = 3000;
    constexpr int Deleters = 4;
    ScratchDir dir;
    // Each round writes the full file afresh, so the race is tried three times.
    for (int round = 0; round < 3; ++round) {
        QVERIFY(dir.write(File, PresetJson::encode(numbered(Count))));
        QList<QSharedPointer<CtlProcess>> running;
        for (int i = 0; i < Deleters; ++i) {
            // The processes are all started before any is waited on, so their reads and writes
            // overlap.
            running << QSharedPointer<CtlProcess>::create();
            running.last()->start({"preset", "delete", QStringLiteral("preset %1").arg(i)}, dir.path());
        }
        for (const auto &p : running) {
            const CtlResult r = p->finish();
            QVERIFY(r.finished);
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        }
        // Interleaved writes must not leave a file that no longer parses.
        const PresetJson::Decoded left = PresetJson::decode(dir.read(File));
        QVERIFY(left.readable);
        QStringList names;
        for (const Preset &p : left.presets)
            names << p.name;
        for (int i = 0; i < Deleters; ++i)
            QVERIFY2(!names.contains(QStringLiteral("preset %1").arg(i)), qPrintable(QStringLiteral("round %1: preset %2 came back").arg(round).arg(i)));
        // 3000 - 4 = 2996 also proves no other preset was lost along the way.
        QCOMPARE(names.size(), Count - Deleters);
    }
}

void tst_matrixctl_presetfile::namesAreListedWithoutControlCharacters()
{
    ScratchDir dir;
    // Escape, line end, tab, bidirectional override and bell must be escaped; the CJK text and the
    // emoji must be printed as they are.
    const QStringList names{QStringLiteral("red\x1b[31m"), QStringLiteral("two\nlines"), QStringLiteral("tab\there"),
                            QStringLiteral("back\u202Ewards"), QStringLiteral("bell\x07"), QStringLiteral("大厅 🎬")};
    QList<Preset> presets;
    for (const QString &name : names)
        presets << wall(name);
    QVERIFY(dir.write(File, PresetJson::encode(presets)));
    const CtlResult r = runMatrixctl({"preset", "list"}, dir.path());
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), names.size());
    for (const QString &line : lines) {
        // Checked by code point, so an emoji counts as one character rather than two surrogates,
        // which isPrint would reject.
        for (const uint c : line.toUcs4())
            QVERIFY2(QChar::isPrint(c) || c == ' ', qPrintable(QStringLiteral("U+%1 in %2").arg(c, 4, 16, QLatin1Char('0')).arg(line)));
    }
    QVERIFY2(lines.at(0).startsWith("red\\u{001b}[31m: "), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).startsWith("two\\u{000a}lines: "), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(3).startsWith("back\\u{202e}wards: "), qPrintable(lines.at(3)));
    QVERIFY2(lines.at(5).startsWith(QStringLiteral("大厅 🎬: ")), qPrintable(lines.at(5)));
}

QTEST_GUILESS_MAIN(tst_matrixctl_presetfile)
#include "tst_matrixctl_presetfile.moc"
