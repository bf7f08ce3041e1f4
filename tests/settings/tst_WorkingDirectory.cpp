// The working directory an installed panel prepares for itself: run files copied in where they
// differ, default settings added only where missing, the operator's files left exactly as they
// were, and the folder's default and the installed run files found by the rules.
#include "settings/WorkingDirectory.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using Files = QMap<QString, QByteArray>;
// Files maps a path, relative to a folder, to that file's exact bytes; declaring it as a metatype
// lets QTest carry it as a data column.
Q_DECLARE_METATYPE(Files)

namespace {

// Any missing parent folders are made first, so a key such as "defaults/AppConfig.ini" or
// "Lang/zh_cn.qm" lands in its subfolder; true only when every byte was written.
bool write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    // A marker stands in for a file that cannot be opened, so a missing file, or a folder in its
    // place, never compares equal to expected empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Run files whose content names them, and one default setting.
Files installedFiles()
{
    Files files;
    for (const QString &name : WorkingDirectory::runFiles())
        files.insert(name, "installed " + name.toUtf8());
    // The rows expect aboutCode=Test-Code to show up in the working AppConfig.ini wherever that
    // file had no aboutCode of its own.
    files.insert("defaults/AppConfig.ini", "[General]\naboutCode=Test-Code\n");
    return files;
}

} // namespace

class tst_WorkingDirectory : public QObject
{
    Q_OBJECT

private slots:
    void prepares_data();
    void prepares();
    void refusesWhatItCannotMake_data();
    void refusesWhatItCannotMake();
    void defaultPath_data();
    void defaultPath();
    void installedRunFiles();
};

void tst_WorkingDirectory::prepares_data()
{
    // before is what the working folder holds ahead of the first start; aboutCode and langType are
    // what AppConfig.ini must show afterwards, and an empty aboutCode skips that check.
    QTest::addColumn<Files>("before");
    QTest::addColumn<QString>("aboutCode");
    QTest::addColumn<Files>("kept"); // files that must come out byte for byte as they went in
    QTest::addColumn<QString>("langType");
    const Files operatorFiles{{"UserData.ini", "[General]\nPort=/dev/serial/by-id/usb-A\nid=7\n"},
                              {"AliasConfig.ini", "[InputAlias]\n1=Camera\n"},
                              {"ipmanager", "{\"items\":[]}"}};
    QTest::newRow("fresh") << Files() << "Test-Code" << Files() << QString();
    QTest::newRow("operator's files") << operatorFiles << "Test-Code" << operatorFiles << QString();
    // The existing langType=2 survives and aboutCode is added, so the file changes and is left out
    // of kept.
    QTest::newRow("settings kept, code added") << Files{{"AppConfig.ini", "[General]\nlangType=2\n"}} << "Test-Code"
                                               << Files() << "2";
    // This file already has an aboutCode, so nothing is added and the file must stay byte for
    // byte.
    QTest::newRow("own code kept") << Files{{"AppConfig.ini", "[General]\naboutCode=Own-Code\nlangType=1\n"}}
                                   << "Own-Code" << Files{{"AppConfig.ini", "[General]\naboutCode=Own-Code\nlangType=1\n"}}
                                   << "1";
    QTest::newRow("old run files replaced") << Files{{"Lang/zh_cn.qm", "old"}, {"logo.png", "old"}} << "Test-Code"
                                            << Files() << QString();
    // A folder where the file should be: it cannot be read, so it is not written either.
    QTest::newRow("unreadable settings left alone") << Files{{"AppConfig.ini/keep", "x"}} << QString()
                                                    << Files{{"AppConfig.ini/keep", "x"}} << QString();
}

void tst_WorkingDirectory::prepares()
{
    QFETCH(Files, before);
    QFETCH(QString, aboutCode);
    QFETCH(Files, kept);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString source = scratch.filePath("share");
    // The working folder sits two levels down and, in the fresh row, does not exist yet, so
    // prepare() has to make it.
    const QString work = scratch.filePath("data/matrix-controller");
    const Files installed = installedFiles();
    for (auto it = installed.begin(); it != installed.end(); ++it)
        QVERIFY(write(source + "/" + it.key(), it.value()));
    for (auto it = before.begin(); it != before.end(); ++it)
        QVERIFY(write(work + "/" + it.key(), it.value()));

    // A second start finds nothing more to do.
    for (int start = 0; start < 2; ++start) {
        QString error;
        QVERIFY2(WorkingDirectory::prepare(source, work, &error), qPrintable(error));
        // Every run file must match the installed bytes, including those the "old run files
        // replaced" row had seeded with other content.
        for (const QString &name : WorkingDirectory::runFiles())
            QCOMPARE(read(work + "/" + name), installed.value(name));
        for (auto it = kept.begin(); it != kept.end(); ++it)
            QCOMPARE(read(work + "/" + it.key()), it.value());
        // Skipped in the row where AppConfig.ini is a folder, because there is no file to read a
        // code from.
        if (!aboutCode.isEmpty())
            QCOMPARE(QSettings(work + "/AppConfig.ini", QSettings::IniFormat).value("aboutCode").toString(), aboutCode);
    }
    // QTEST compares against the row's langType column and runs once, after the second start.
    QTEST(QSettings(work + "/AppConfig.ini", QSettings::IniFormat).value("langType").toString(), "langType");
}

void tst_WorkingDirectory::refusesWhatItCannotMake_data()
{
    QTest::addColumn<QString>("missingRunFile");
    QTest::addColumn<bool>("folderIsAFile");
    QTest::addColumn<QString>("reason");
    // reason is a regular expression matched against the error text; ".*" absorbs the temporary
    // folder's path.
    QTest::newRow("run file missing") << "resource.dll" << false << "cannot read .*/share/resource.dll";
    QTest::newRow("folder cannot be made") << QString() << true << "cannot make the working directory .*/blocked/matrix-controller";
}

void tst_WorkingDirectory::refusesWhatItCannotMake()
{
    QFETCH(QString, missingRunFile);
    QFETCH(bool, folderIsAFile);
    QFETCH(QString, reason);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString source = scratch.filePath("share");
    const Files installed = installedFiles();
    for (auto it = installed.begin(); it != installed.end(); ++it) {
        // An empty missingRunFile matches no key, so in the folder row every installed file is
        // written.
        if (it.key() != missingRunFile)
            QVERIFY(write(source + "/" + it.key(), it.value()));
    }
    // A plain file named "blocked" takes the place of the parent folder, so the working folder
    // beneath it cannot be made.
    if (folderIsAFile)
        QVERIFY(write(scratch.filePath("blocked"), "a file"));
    QString error;
    QVERIFY(!WorkingDirectory::prepare(source, scratch.filePath("blocked/matrix-controller"), &error));
    QVERIFY2(QRegularExpression(reason).match(error).hasMatch(), qPrintable(error));
}

void tst_WorkingDirectory::defaultPath_data()
{
    QTest::addColumn<QByteArray>("xdgDataHome");
    QTest::addColumn<QString>("expected");
    const QString home = QDir::homePath();
    // The trailing slash in the variable does not carry through as a double slash in the expected
    // path.
    QTest::newRow("XDG_DATA_HOME") << QByteArray("/srv/data/") << "/srv/data/matrix-controller";
    QTest::newRow("unset") << QByteArray() << home + "/.local/share/matrix-controller";
    // A relative value is treated as unset, which gives the same home-based fallback as the row
    // above.
    QTest::newRow("relative, so ignored") << QByteArray("data") << home + "/.local/share/matrix-controller";
}

void tst_WorkingDirectory::defaultPath()
{
    QFETCH(QByteArray, xdgDataHome);
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    if (xdgDataHome.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdgDataHome);
    const QString path = WorkingDirectory::defaultPath();
    // The variable is restored before QTEST, because a failing QTEST returns from the function at
    // once.
    qputenv("XDG_DATA_HOME", saved);
    QTEST(path, "expected");
}

void tst_WorkingDirectory::installedRunFiles()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString bin = scratch.filePath("usr/bin");
    QVERIFY(QDir().mkpath(bin));
    // No share folder exists beside bin yet, so nothing is found and the result is an empty
    // string.
    QCOMPARE(WorkingDirectory::installedRunFiles(bin), QString());
    for (const QString &name : WorkingDirectory::runFiles())
        QVERIFY(write(scratch.filePath("usr/share/matrix-controller/" + name), "x"));
    // Once every run file sits in usr/share/matrix-controller, that folder is found from usr/bin.
    QCOMPARE(WorkingDirectory::installedRunFiles(bin), scratch.filePath("usr/share/matrix-controller"));
}

QTEST_GUILESS_MAIN(tst_WorkingDirectory)
#include "tst_WorkingDirectory.moc"
