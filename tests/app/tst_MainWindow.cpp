#include "DebugLines.h"
#include "MessageLog.h"
#include "ModalDialog.h"
#include "ScratchDir.h"
#include "TitleBarProbe.h"
#include "Translations.h"
#include "app/CTitleFrame.h"
#include "app/ConsoleSplitter.h"
#include "app/MainWindow.h"
#include "panels/CAliasSetting.h"
#include "settings/SettingsSnapshot.h"
#include "settings/SettingsStore.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QSplitter>
#include <QLabel>
#include <QSettings>
#include <QtTest>

namespace {

// The panels in the order the window creates and deletes them, by object name.
const QStringList PanelNames = {"spliceWidget", "switchWidget", "connectWidget", "debugWidget"};

// A layout as text: widgets by object name, nested layouts in brackets, stretches as "stretch".
QStringList describe(QLayout *layout)
{
    QStringList items;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget())
            items << item->widget()->objectName();
        else if (item->layout())
            items << "(" + describe(item->layout()).join(' ') + ")";
        else if (item->spacerItem())
            items << "stretch";
    }
    return items;
}

QStringList aliasDialogTexts(CAliasSetting *dialog)
{
    QStringList texts;
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        texts << b->text();
    for (QLabel *l : dialog->findChildren<QLabel *>())
        texts << l->text();
    return texts;
}

// Qt posts a language change to the application, which posts it on to every window: two rounds.
void deliverLanguageChange()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

// One main window for the whole process, as the program has: it starts without AppConfig.ini and
// with the translation files in Lang/, so in Simplified Chinese. The language cases run in the
// order declared, each switching from the language the previous one left.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsInSimplifiedChinese();
    void frameAndSize();
    void objectNames();
    void layoutOrder();
    void consoleHeightIsKept();
    void switchingLanguages_data();
    void switchingLanguages();
    void missingTranslationFileLeavesEnglish();
    void cleanupTestCase();

private:
    bool present(const QString &name) const { return window->findChild<QWidget *>(name); }
    TitleBarProbe titleBar() const { return TitleBarProbe(window->findChild<CTitleFrame *>()); }

    ScratchDir scratch;
    MainWindow *window = nullptr;
};

void tst_MainWindow::initTestCase()
{
    showDebugLines(); // the suite checks the program's debug lines
    QVERIFY(scratch.isValid());
    QVERIFY(scratch.copyRunFile("Lang/zh_cn.qm"));
    QVERIFY(scratch.copyRunFile("Lang/zh_tw.qm"));
    MessageLog log;
    window = new MainWindow;
    QCOMPARE(log.startingWith("Lang File "), QStringList("Lang File " + QDir::currentPath() + "/Lang/zh_cn.qm"));
}

void tst_MainWindow::startsInSimplifiedChinese()
{
    QCOMPARE(settingsSnapshot().langType, 0);
    QCOMPARE(titleBar().menuTexts(), languageTexts(0).menu);
    QCOMPARE(titleBar().languageNames(), languageNames());
    QCOMPARE(titleBar().checkedLanguages(), QList<int>{0});
    QVERIFY(!QFile::exists("AppConfig.ini")); // starting writes nothing
}

void tst_MainWindow::frameAndSize()
{
    QCOMPARE(window->size(), QSize(MainWindow::WindowWidth, MainWindow::WindowHeight));
    QCOMPARE(window->size(), QSize(780, 730));
    QCOMPARE(window->minimumSize(), window->size());
    QCOMPARE(window->maximumSize(), window->size());
    QCOMPARE(window->windowFlags(), Qt::Window | Qt::FramelessWindowHint);
}

void tst_MainWindow::objectNames()
{
    QCOMPARE(window->objectName(), QString("mainWindow"));
    QWidget *central = window->centralWidget();
    QVERIFY(central);
    QVERIFY(central->objectName().isEmpty());
    auto *bar = window->findChild<CTitleFrame *>();
    QVERIFY(bar);
    QCOMPARE(bar->objectName(), QString("titleWidget"));

    // Everything the column holds is the title bar, a panel or the splitter above the console,
    // and each carries its name.
    for (QWidget *child : central->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY2(child == bar || PanelNames.contains(child->objectName()) || child->objectName() == "consoleSplitter",
                 qPrintable(child->objectName()));
}

void tst_MainWindow::layoutOrder()
{
    auto *column = qobject_cast<QVBoxLayout *>(window->centralWidget()->layout());
    QVERIFY(column);
    QCOMPARE(column->spacing(), 0);
    QCOMPARE(column->contentsMargins(), QMargins(1, 1, 1, 1));
    auto *row = qobject_cast<QHBoxLayout *>(column->itemAt(1)->layout());
    QVERIFY(row);
    QCOMPARE(row->spacing(), 0);
    QCOMPARE(row->contentsMargins(), QMargins(0, 0, 0, 0));

    // Title bar; connection panel beside splice panel; the switcher panel over the debug console,
    // with a handle between them.
    QStringList inRow;
    for (const char *name : {"connectWidget", "spliceWidget"})
        if (present(name))
            inRow << name;
    QCOMPARE(describe(column), (QStringList{"titleWidget", "(" + inRow.join(' ') + ")", "consoleSplitter"}));
    auto *splitter = window->findChild<ConsoleSplitter *>();
    QVERIFY(splitter);
    QCOMPARE(splitter->count(), 2);
    QVERIFY(splitter->widget(0)->isAncestorOf(window->findChild<QWidget *>("switchWidget")));
    QCOMPARE(splitter->widget(1)->objectName(), QString("debugWidget"));
}

// Dragging the handle up gives the console more lines; the choice is kept in AppConfig.ini and
// the next window starts with it.
void tst_MainWindow::consoleHeightIsKept()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *splitter = window->findChild<ConsoleSplitter *>();
    QVERIFY(splitter);
    const int before = splitter->consoleHeight();
    QSplitterHandle *handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    QMouseEvent drag(QEvent::MouseMove, grip - QPoint(0, 80), handle->mapToGlobal(grip - QPoint(0, 80)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &drag);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip - QPoint(0, 80));
    const int taller = splitter->consoleHeight();
    QVERIFY2(taller >= before + 60, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(taller)));
    QTRY_COMPARE(SettingsStore::getConsoleHeight(), taller);

    MainWindow next;
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QCOMPARE(next.findChild<ConsoleSplitter *>()->consoleHeight(), taller);
    window->hide();
}

void tst_MainWindow::switchingLanguages_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("english") << 2;
    QTest::newRow("traditional") << 1;
    QTest::newRow("simplified") << 0;
    QTest::newRow("english again") << 2;
    QTest::newRow("simplified from english") << 0;
}

void tst_MainWindow::switchingLanguages()
{
    QFETCH(int, language);
    // The matrix-ID dialog stands for the widgets beyond the title bar: open it once so it exists.
    if (!window->findChild<CAliasSetting *>()) {
        onNextModal([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
        titleBar().matrixIdAction()->trigger();
    }
    auto *dialog = window->findChild<CAliasSetting *>();
    QVERIFY(dialog);

    MessageLog log;
    titleBar().chooseLanguage(language);
    deliverLanguageChange();

    QCOMPARE(settingsSnapshot().langType, language);
    QCOMPARE(QSettings("AppConfig.ini", QSettings::IniFormat).value("langType").toInt(), language);
    const LanguageTexts texts = languageTexts(language);
    QCOMPARE(titleBar().menuTexts(), texts.menu);
    QCOMPARE(titleBar().languageNames(), languageNames());
    QCOMPARE(titleBar().checkedLanguages(), QList<int>{language});
    const QStringList shown = aliasDialogTexts(dialog);
    for (const QString &text : texts.aliasButtons + QStringList{texts.aliasDefaultLabel, texts.aliasNewLabel})
        QVERIFY2(shown.contains(text), qPrintable(shown.join(", ")));
    if (language == 0)
        QVERIFY(log.messages().contains("true")); // installing the Simplified Chinese translator
}

void tst_MainWindow::missingTranslationFileLeavesEnglish()
{
    QCOMPARE(settingsSnapshot().langType, 0);
    QVERIFY(QFile::remove("Lang/zh_tw.qm"));
    titleBar().chooseLanguage(1);
    deliverLanguageChange();
    QCOMPARE(settingsSnapshot().langType, 1);
    QCOMPARE(titleBar().menuTexts(), languageTexts(2).menu);

    QVERIFY(scratch.copyRunFile("Lang/zh_tw.qm"));
    titleBar().chooseLanguage(0);
    deliverLanguageChange();
    QCOMPARE(titleBar().menuTexts(), languageTexts(0).menu);
}

void tst_MainWindow::cleanupTestCase()
{
    // The window deletes the title bar, the panels and then the column's widget, in this order.
    QStringList gone;
    QWidget *central = window->centralWidget();
    const auto watch = [&](QWidget *w, const QString &label) {
        connect(w, &QObject::destroyed, [&gone, label] { gone << label; });
    };
    watch(window->findChild<CTitleFrame *>(), "titleWidget");
    QStringList expected = {"titleWidget"};
    for (const QString &name : PanelNames)
        if (QWidget *panel = window->findChild<QWidget *>(name)) {
            watch(panel, name);
            expected << name;
        }
    watch(central, "central");
    expected << "central";
    delete window;
    window = nullptr;
    QCOMPARE(gone, expected);
}

QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
