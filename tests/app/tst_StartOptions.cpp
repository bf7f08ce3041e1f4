// The panel's command line: the options read (a table), --help and --version answered without a
// window system, a bad option refused, and the real entry point started in another folder and
// language (through widget-map, which runs the program's own main and prints the window's texts).
#include "BuildInfo.h"
#include "ProgramRun.h"
#include "app/StartOptions.h"
#include "app/WorkDirLock.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// The program under test lies outside the run folder: a folder gets the translations by hand.
bool copyTranslations(const QString &folder)
{
    // mkpath also creates the folder itself, so the copies below land in a directory that exists.
    // Any failed step returns false, and the caller's QVERIFY stops the test before the program
    // runs.
    if (!QDir().mkpath(folder + "/Lang"))
        return false;
    // Only the two Chinese files are copied. English needs none, as translated() shows by
    // returning the source text for any other number.
    for (const char *name : {"Lang/zh_cn.qm", "Lang/zh_tw.qm"}) {
        // QFile::copy does not overwrite, so a folder that already holds these files makes this
        // return false. Each caller passes a subfolder of a new temporary directory.
        if (!QFile::copy(QStringLiteral(MATRIX_RUN_DIR "/") + name, folder + "/" + name))
            return false;
    }
    return true;
}

QString program()
{
    // MATRIX_RUN_DIR is a string literal pasted before the file name, so the path is fixed when
    // the test is built.
    return QStringLiteral(MATRIX_RUN_DIR "/matrix-controller");
}

// The text of the serial connect button in widget-map's lines.
QString connectButtonText(const QString &map)
{
    // widget-map prints one control per line as tab-separated fields. Only a line with exactly
    // five fields, whose kind is "button" and whose object name is "serialConnectButton", counts,
    // and the first such line wins.
    for (const QString &line : map.split('\n')) {
        const QStringList f = line.split('\t');
        if (f.size() == 5 && f.at(0) == "button" && f.at(1) == "serialConnectButton")
            return f.at(2);
    }
    // An empty string when no line matches, which fails the comparison against any non-empty
    // translation.
    return QString();
}

// langType uses the numbering the tables below show: 0 Simplified Chinese, 1 Traditional Chinese,
// and anything else (2 for English) gives the source text. For example, translated(1,
// "CConnectFrame", "Connect") loads zh_tw.qm and looks the text up in that context.
QString translated(int langType, const char *context, const char *text)
{
    const char *const files[] = {"/Lang/zh_cn.qm", "/Lang/zh_tw.qm"};
    if (langType < 0 || langType > 1)
        return QString::fromLatin1(text);
    QTranslator translator;
    // A marker rather than the source text, so a missing .qm cannot pass by matching an
    // untranslated button.
    if (!translator.load(QStringLiteral(MATRIX_RUN_DIR) + files[langType]))
        return QStringLiteral("<no translation file>");
    return translator.translate(context, text);
}

} // namespace

// Most slots run the real program as a child process through ProgramRun and compare its exit code,
// standard output and standard error. parse and systemLanguage call StartOptions directly.
class tst_StartOptions : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void answersWithoutAWindowSystem_data();
    void answersWithoutAWindowSystem();
    void badOptionIsRefused();
    void startsInTheGivenFolderAndLanguage_data();
    void startsInTheGivenFolderAndLanguage();
    void preparesTheGivenFolder();
    void systemLanguage_data();
    void systemLanguage();
    void startsInTheSystemsLanguageWhenNoneIsChosen_data();
    void startsInTheSystemsLanguageWhenNoneIsChosen();
    void onePanelPerFolder();

private:
    // A panel started in the folder, offscreen, with its diagnostic lines on standard error.
    static void startPanel(QProcess &panel, const QString &folder);
    // Whether a panel listens for a second start in the folder, that is: holds it.
    static bool panelListens(const QString &folder);
};

// Each row gives the arguments, the expected refusal text (empty means accepted), and, for
// accepted rows, the expected folder and language number.
void tst_StartOptions::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("workDir");
    QTest::addColumn<int>("language");
    // NoLanguage marks rows without --lang and refused rows, where the language is not checked.
    const int none = StartOptions::NoLanguage;
    QTest::newRow("nothing") << QStringList() << QString() << QString() << none;
    QTest::newRow("workdir") << QStringList{"--workdir", "/srv/panel"} << QString() << "/srv/panel" << none;
    QTest::newRow("workdir=") << QStringList{"--workdir=/srv/panel"} << QString() << "/srv/panel" << none;
    // Both the "--opt value" and "--opt=value" forms are covered, and language names match
    // case-sensitively, as the "zh_cn" row shows.
    QTest::newRow("en") << QStringList{"--lang", "en"} << QString() << QString() << 2;
    QTest::newRow("zh_CN") << QStringList{"--lang=zh_CN"} << QString() << QString() << 0;
    QTest::newRow("zh_TW and workdir") << QStringList{"--lang", "zh_TW", "--workdir", "w"} << QString() << "w" << 1;
    QTest::newRow("unknown language") << QStringList{"--lang", "fr"} << "--lang: \"fr\" is none of en, zh_CN, zh_TW"
                                      << QString() << none;
    QTest::newRow("language in another case") << QStringList{"--lang", "zh_cn"}
                                              << "--lang: \"zh_cn\" is none of en, zh_CN, zh_TW" << QString() << none;
    // --workdir as the last argument has no value to take, and "--lang=" counts as missing too,
    // with the same form of message.
    QTest::newRow("no value") << QStringList{"--workdir"} << "option --workdir needs a value" << QString() << none;
    QTest::newRow("empty value") << QStringList{"--lang="} << "option --lang needs a value" << QString() << none;
    QTest::newRow("unknown option") << QStringList{"--fullscreen"} << "unknown option \"--fullscreen\"" << QString()
                                    << none;
    QTest::newRow("argument") << QStringList{"panel"} << "unexpected argument \"panel\"" << QString() << none;
}

void tst_StartOptions::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    StartOptions options;
    QString reason;
    // parse must return true exactly when no refusal is expected, and the reason must match word
    // for word, which means it stays empty on success.
    QCOMPARE(options.parse(arguments, &reason), error.isEmpty());
    QCOMPARE(reason, error);
    // workDir and language are checked only for accepted rows.
    if (error.isEmpty()) {
        QTEST(options.workDir, "workDir");
        QTEST(options.language, "language");
    }
}

// The X platform without a display fails at once: an answer proves no window system was asked.
void tst_StartOptions::answersWithoutAWindowSystem_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expectedLines");
    // The help is checked as a subset: each listed line must appear whole in standard output, and
    // other lines may vary. The last line expects the XDG_DATA_HOME set in the test to appear in
    // the help.
    const QStringList help{"Usage: matrix-controller [--workdir DIR] [--lang en|zh_CN|zh_TW]",
                           "  --workdir DIR   run in DIR, which holds the settings (AppConfig.ini, UserData.ini),",
                           "  --lang LANG     the language of this start only: en, zh_CN or zh_TW. The language",
                           "/srv/xdg-data/matrix-controller,"};
    QTest::newRow("--version") << QStringList{"--version"} << QStringList{QString("matrix-controller %1").arg(BuildInfo::Version)};
    QTest::newRow("--help") << QStringList{"--help"} << help;
    QTest::newRow("-h after an option") << QStringList{"--lang", "en", "-h"} << help;
}

void tst_StartOptions::answersWithoutAWindowSystem()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expectedLines);
    // xcb with no DISPLAY or WAYLAND_DISPLAY cannot connect, so exit code 0 with empty standard
    // error proves the answer came before any GUI was set up.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("XDG_DATA_HOME", "/srv/xdg-data");
    const ProgramRun r = ProgramRun::run(program(), arguments, QDir::tempPath(), env);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    const QStringList lines = r.out.split('\n');
    for (const QString &line : expectedLines)
        QVERIFY2(lines.contains(line), qPrintable(r.out));
}

void tst_StartOptions::badOptionIsRefused()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // The --workdir folder "never" comes after the bad --lang. The last check proves the refusal
    // happens before any folder is made.
    const ProgramRun r = ProgramRun::run(program(), {"--lang", "fr", "--workdir", work.filePath("never")}, work.path());
    QVERIFY(r.finished);
    // Exit code 2 marks a refused command line, apart from the 1 that onePanelPerFolder expects
    // from a second start.
    QCOMPARE(r.exitCode, 2);
    // Qt may add lines of its own about the environment.
    const QString refusal("matrix-controller: --lang: \"fr\" is none of en, zh_CN, zh_TW (see --help)");
    QVERIFY2(r.err.split('\n').contains(refusal), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(work.filePath("never")));
}

void tst_StartOptions::startsInTheGivenFolderAndLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("langType");
    QTest::addColumn<int>("stored");
    // Each row stores a different language in AppConfig.ini than the one given, so the button's
    // text shows which one won.
    QTest::newRow("en over Simplified Chinese") << "en" << 2 << 0;
    QTest::newRow("zh_CN over English") << "zh_CN" << 0 << 2;
    QTest::newRow("zh_TW over Simplified Chinese") << "zh_TW" << 1 << 0;
}

void tst_StartOptions::startsInTheGivenFolderAndLanguage()
{
    QFETCH(QString, lang);
    QFETCH(int, langType);
    QFETCH(int, stored);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString folder = scratch.filePath("panel");
    QVERIFY(copyTranslations(folder));
    // The temporary QSettings is destroyed at the end of the statement, which writes the value to
    // the file before the program starts.
    QSettings(folder + "/AppConfig.ini", QSettings::IniFormat).setValue("langType", stored);

    // Running from scratch.path() rather than the folder lets the UserData.ini checks below tell
    // --workdir apart from the process's current directory.
    const ProgramRun r = ProgramRun::run(QStringLiteral(WIDGET_MAP), {"--workdir", folder, "--lang", lang}, scratch.path());
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(connectButtonText(r.out), translated(langType, "CConnectFrame", "Connect"));
    // For this start only: the stored choice is what it was, and the program's files went there.
    QCOMPARE(QSettings(folder + "/AppConfig.ini", QSettings::IniFormat).value("langType").toInt(), stored);
    QVERIFY(QFileInfo::exists(folder + "/UserData.ini"));
    QVERIFY(!QFileInfo::exists(scratch.filePath("UserData.ini")));
}

void tst_StartOptions::systemLanguage_data()
{
    QTest::addColumn<QStringList>("environment"); // NAME=value pairs
    QTest::addColumn<int>("langType");
    // The rows expect zh_TW and zh_HK to give 1, zh_CN to give 0, and everything else, C and an
    // empty environment included, to give 2. LC_ALL outranks LC_MESSAGES, which outranks LANG, and
    // encoding and @modifier suffixes are ignored.
    QTest::newRow("en_US") << QStringList{"LANG=en_US.UTF-8"} << 2;
    QTest::newRow("zh_CN") << QStringList{"LANG=zh_CN.UTF-8"} << 0;
    QTest::newRow("zh_TW") << QStringList{"LANG=zh_TW.UTF-8"} << 1;
    QTest::newRow("zh_HK") << QStringList{"LANG=zh_HK"} << 1;
    QTest::newRow("de_DE") << QStringList{"LANG=de_DE.UTF-8"} << 2;
    QTest::newRow("nothing set") << QStringList{} << 2;
    QTest::newRow("C") << QStringList{"LANG=C"} << 2;
    QTest::newRow("LC_MESSAGES over LANG") << QStringList{"LANG=en_US.UTF-8", "LC_MESSAGES=zh_TW.UTF-8"} << 1;
    QTest::newRow("LC_ALL over both") << QStringList{"LANG=zh_TW.UTF-8", "LC_MESSAGES=zh_TW", "LC_ALL=zh_CN.GB18030"} << 0;
    QTest::newRow("with a modifier") << QStringList{"LANG=zh_CN.UTF-8@pinyin"} << 0;
}

void tst_StartOptions::systemLanguage()
{
    QFETCH(QStringList, environment);
    // An empty environment, not the system's, so only the row's variables are seen.
    QProcessEnvironment env;
    for (const QString &pair : environment)
        env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    QTEST(StartOptions::systemLanguage(env), "langType");
}

void tst_StartOptions::startsInTheSystemsLanguageWhenNoneIsChosen_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("langType");
    QTest::newRow("English system") << "en_US.UTF-8" << 2;
    QTest::newRow("Traditional system") << "zh_TW.UTF-8" << 1;
    QTest::newRow("Simplified system") << "zh_CN.UTF-8" << 0;
}

// A prepared working directory without a chosen language: the window speaks the system's, and
// nothing is stored, so a later change of the system's language is followed.
void tst_StartOptions::startsInTheSystemsLanguageWhenNoneIsChosen()
{
    QFETCH(QString, lang);
    QFETCH(int, langType);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString folder = scratch.filePath("panel");
    QVERIFY(copyTranslations(folder));
    // LC_ALL and LC_MESSAGES outrank LANG, so both are removed to let LANG alone decide.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    env.insert("LANG", lang);
    // No AppConfig.ini is written beforehand, so no stored language exists.
    const ProgramRun r = ProgramRun::run(QStringLiteral(WIDGET_MAP), {"--workdir", folder}, scratch.path(), env);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(connectButtonText(r.out), translated(langType, "CConnectFrame", "Connect"));
    // contains() rather than value(): a stored langType of any value fails.
    QVERIFY(!QSettings(folder + "/AppConfig.ini", QSettings::IniFormat).contains("langType"));
}

// The program in the build's run folder prepares a new folder from the run files beside it.
void tst_StartOptions::startPanel(QProcess &panel, const QString &folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // offscreen lets the window run without a display. The logging rule turns on the matrix debug
    // lines that onePanelPerFolder reads from standard error.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "matrix.debug=true");
    panel.setProcessEnvironment(env);
    // start only launches the process. Callers wait with waitForStarted and must end the process
    // themselves.
    panel.start(program(), {"--workdir", folder});
}

bool tst_StartOptions::panelListens(const QString &folder)
{
    QLocalSocket socket;
    socket.connectToServer(WorkDirLock::serverName(folder));
    // A connection within 100 ms is taken to mean the folder is held. A longer start is covered by
    // the callers' QTRY polling.
    return socket.waitForConnected(100);
}

// Two panels in one folder would each write their own memory over the other's files: the second
// start names the folder in use, brings the first window forward and ends. A panel that died
// leaves a lock that the next start takes over.
void tst_StartOptions::onePanelPerFolder()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString folder = scratch.filePath("panel");
    QProcess first;
    startPanel(first, folder);
    QVERIFY(first.waitForStarted());
    // Polls until the first panel's server is up, since waitForStarted only means the process
    // exists.
    QTRY_VERIFY_WITH_TIMEOUT(panelListens(folder), ProgramRun::FinishWaitMs);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const ProgramRun second = ProgramRun::run(program(), {"--workdir", folder}, scratch.path(), env);
    QVERIFY(second.finished);
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.err.contains(QStringLiteral("already running in %1.").arg(folder)), qPrintable(second.err));
    QVERIFY2(second.err.contains("Its window was brought forward."), qPrintable(second.err));
    QCOMPARE(first.state(), QProcess::Running);
    QByteArray firstSaid;
    // readAllStandardError drains what it returns, so the output is accumulated across polls, and
    // a line split between reads is still found.
    QTRY_VERIFY_WITH_TIMEOUT((firstSaid += first.readAllStandardError()).contains("the window comes forward"),
                             ProgramRun::FinishWaitMs);

    first.kill(); // as a crash does: the lock file stays behind
    QVERIFY(first.waitForFinished());
    // The lock file outlives the kill, so the next start must take over a stale lock rather than
    // find the folder free.
    QVERIFY(QFileInfo::exists(folder + "/" + WorkDirLock::FileName));
    QProcess next;
    startPanel(next, folder);
    QVERIFY(next.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(panelListens(folder), ProgramRun::FinishWaitMs);
    QCOMPARE(next.state(), QProcess::Running);
    // Killed and waited for, so no panel outlives the temporary folder.
    next.kill();
    next.waitForFinished();
}

void tst_StartOptions::preparesTheGivenFolder()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // Three levels that do not exist yet, so the program must create them all.
    const QString folder = scratch.filePath("a/new/folder");
    QProcess panel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    panel.setProcessEnvironment(env);
    panel.setWorkingDirectory(scratch.path());
    panel.start(program(), {"--workdir", folder});
    QVERIFY(panel.waitForStarted());
    // Waits for AppConfig.ini to show that preparation has run, then ends the panel so the files
    // can be compared byte by byte.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder + "/AppConfig.ini"), ProgramRun::FinishWaitMs);
    panel.kill();
    panel.waitForFinished();
    for (const char *name : {"Lang/zh_cn.qm", "Lang/zh_tw.qm", "resource.dll", "logo.png"}) {
        QFile copied(folder + "/" + name);
        QFile original(QStringLiteral(MATRIX_RUN_DIR "/") + name);
        // Both files must open, and the file name is the failure message.
        QVERIFY2(copied.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly), name);
        QVERIFY2(copied.readAll() == original.readAll(), name);
    }
    const QSettings defaults(QStringLiteral(MATRIX_RUN_DIR "/defaults/AppConfig.ini"), QSettings::IniFormat);
    // A non-empty default keeps the comparison below from passing on two empty values.
    QVERIFY(!defaults.value("aboutCode").toString().isEmpty());
    QCOMPARE(QSettings(folder + "/AppConfig.ini", QSettings::IniFormat).value("aboutCode"), defaults.value("aboutCode"));
}

// QTEST_GUILESS_MAIN builds a QCoreApplication, so this test opens no window itself and leaves
// that to the child processes.
QTEST_GUILESS_MAIN(tst_StartOptions)
#include "tst_StartOptions.moc"
