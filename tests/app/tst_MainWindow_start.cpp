#include "DebugLines.h"
#include "MessageLog.h"
#include "ScratchDir.h"
#include "TitleBarProbe.h"
#include "Translations.h"
#include "app/CTitleFrame.h"
#include "app/MainWindow.h"

#include <QtTest>

// How the window starts from the stored language. The settings snapshot is read once per
// process, so this suite is built once per start case, chosen by START_CASE.
namespace {

struct StartCase
{
    QByteArray appConfig;     // empty: no AppConfig.ini
    bool translationFiles;    // Lang/ holds both .qm files
    QString loggedFile;       // the "Lang File " line's file, empty: no such line
    int shownLanguage;        // the language the texts come in
    QList<int> checkedEntry;  // the language entry checked at start
};

StartCase startCase()
{
    switch (START_CASE) {
    case 0: // English: no translation is looked for, even with the files there
        return {"[General]\nlangType=2\n", true, QString(), 2, {2}};
    case 1: // Traditional Chinese
        return {"[General]\nlangType=1\n", true, "/Lang/zh_tw.qm", 1, {1}};
    default: // No settings and no translation files: Simplified Chinese is chosen, English shown
        return {QByteArray(), false, "/Lang/zh_cn.qm", 2, {0}};
    }
}

} // namespace

class tst_MainWindow_start : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsInTheStoredLanguage();
};

void tst_MainWindow_start::initTestCase()
{
    showDebugLines(); // the suite checks the program's debug lines
}

void tst_MainWindow_start::startsInTheStoredLanguage()
{
    const StartCase start = startCase();
    ScratchDir scratch;
    if (!start.appConfig.isEmpty())
        QVERIFY(scratch.write("AppConfig.ini", start.appConfig));
    if (start.translationFiles) {
        QVERIFY(scratch.copyRunFile("Lang/zh_cn.qm"));
        QVERIFY(scratch.copyRunFile("Lang/zh_tw.qm"));
    }

    MessageLog log;
    MainWindow window;
    const QStringList logged = log.startingWith("Lang File ");
    if (start.loggedFile.isEmpty())
        QCOMPARE(logged, QStringList());
    else
        QCOMPARE(logged, QStringList("Lang File " + QDir::currentPath() + start.loggedFile));

    TitleBarProbe titleBar(window.findChild<CTitleFrame *>());
    QCOMPARE(titleBar.menuTexts(), languageTexts(start.shownLanguage).menu);
    QCOMPARE(titleBar.languageNames(), languageNames());
    QCOMPARE(titleBar.checkedLanguages(), start.checkedEntry);
    QCOMPARE(QCoreApplication::translate("CAliasSetting", "OK"), languageTexts(start.shownLanguage).aliasButtons.first());
}

QTEST_MAIN(tst_MainWindow_start)
#include "tst_MainWindow_start.moc"
