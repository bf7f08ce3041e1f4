#include "ScratchDir.h"
#include "settings/AliasStore.h"
#include "settings/LogCategory.h"

#include <QProcess>
#include <QtTest>

namespace {

// Run as a child with this argument, the suite makes an alias store in a fresh working directory
// (which writes the program's debug line "create file") and exits.
const char *const ChildRun = "--make-alias-store";
const QString ProgramLine = QStringLiteral("create file");
constexpr int ChildTimeoutMs = 60000;

int childRun(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ScratchDir dir;
    AliasStore store;
    return 0;
}

} // namespace

// The program's debug lines go through one logging category, off by default and on through
// QT_LOGGING_RULES, as a user sets it before starting the program.
class tst_LogCategory : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheDebugLinesAreSwitched();
    void rulesDecide_data();
    void rulesDecide();
};

void tst_LogCategory::onlyTheDebugLinesAreSwitched()
{
    QVERIFY(lcMatrix().isInfoEnabled());
    QVERIFY(lcMatrix().isWarningEnabled());
    QVERIFY(lcMatrix().isCriticalEnabled());
}

void tst_LogCategory::rulesDecide_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no rules: off") << false << QString() << false;
    QTest::newRow("on by name") << true << "matrix.debug=true" << true;
    QTest::newRow("the whole category on") << true << "matrix=true" << true;
    QTest::newRow("off by name") << true << "matrix.debug=false" << false;
    QTest::newRow("on with every debug line") << true << "*.debug=true" << true;
    QTest::newRow("another category on") << true << "qt.network.debug=true" << false;
    QTest::newRow("the last rule wins") << true << "matrix.debug=true;matrix.debug=false" << false;
}

void tst_LogCategory::rulesDecide()
{
    QFETCH(bool, set);
    QFETCH(QString, rules);
    QFETCH(bool, shown);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_LOGGING_RULES");
    env.remove("QT_LOGGING_CONF");
    if (set)
        env.insert("QT_LOGGING_RULES", rules);
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {ChildRun});
    QVERIFY(child.waitForFinished(ChildTimeoutMs));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    const QString errors = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(errors.contains(ProgramLine) == shown, qPrintable("standard error: " + errors));
}

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], ChildRun) == 0)
        return childRun(argc, argv);
    QCoreApplication app(argc, argv);
    tst_LogCategory suite;
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_LogCategory.moc"
