#include "ScratchDir.h"
#include "app/CTitleFrame.h"
#include "app/MainWindow.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

#include <cstdio>

// The program's own entry point (app/main.cpp, built into this test under this name). The suite
// runs inside it, once its event loop has started, on the window it built; then it closes the
// window through the title bar, which must end the program with exit code 0.
int matrixControllerMain(int argc, char *argv[]);

namespace {

int suiteResult = -1;
int savedArgc = 0;
char **savedArgv = nullptr;

MainWindow *theWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<MainWindow *>(w))
            return window;
    return nullptr;
}

QStringList imageUrls(const QString &sheet)
{
    QStringList urls;
    QRegularExpressionMatchIterator it = QRegularExpression(R"(url\(\s*([^)\s]+)\s*\))").globalMatch(sheet);
    while (it.hasNext())
        urls << it.next().captured(1);
    urls.removeDuplicates();
    return urls;
}

QColor pixel(QWidget *widget, const QPoint &at)
{
    return widget->grab().toImage().pixelColor(at);
}

} // namespace

class tst_main : public QObject
{
    Q_OBJECT

private slots:
    void installsTheEmbeddedStyleSheet();
    void everyImageTheSheetNamesIsThere();
    void chineseFontForTheApplicationFont();
    void showsTheStyledWindowCentred();
};

void tst_main::installsTheEmbeddedStyleSheet()
{
    QFile embedded(":/resource/qss/writestyle.qss");
    QVERIFY(embedded.open(QIODevice::ReadOnly));
    const QString sheet = QString::fromUtf8(embedded.readAll());
    QVERIFY(sheet.contains("#mainWindow"));
    QCOMPARE(qApp->styleSheet(), sheet);
}

void tst_main::everyImageTheSheetNamesIsThere()
{
    const QStringList urls = imageUrls(qApp->styleSheet());
    QVERIFY(!urls.filter(QRegularExpression("^:/resource/icons/")).isEmpty());
    // These come from resource.dll in the working directory, registered at start.
    QVERIFY(!urls.filter(QRegularExpression("^:/(White|res)/")).isEmpty());
    for (const QString &url : urls)
        QVERIFY2(!QImage(url).isNull(), qPrintable(url));

    for (const char *name : {"Btn_Window_Min_Normal", "Btn_Window_Min_Hover", "Btn_MainForm_Close_Normal",
                             "Btn_MainForm_Close_Hover", "Btn_SysMenu_Normal", "Btn_SysMenu_Hover"})
        QVERIFY2(QFile::exists(QString(":/resource/icons/%1.png").arg(name)), name);
}

void tst_main::chineseFontForTheApplicationFont()
{
    const QFont font = QApplication::font();
    QCOMPARE(font.family(), QString("微软雅黑"));
    // Where that face is missing, the one that stands in for it draws Chinese (no empty boxes).
    QFontMetrics metrics(font);
    for (const QChar c : QString("语言矩阵繁體"))
        QVERIFY2(metrics.inFont(c), qPrintable(QFontInfo(font).family()));
}

void tst_main::showsTheStyledWindowCentred()
{
    MainWindow *window = theWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    QCOMPARE(window->pos(), QPoint((desktop.width() - 780) / 2, (desktop.height() - 730) / 2));

    // The sheet draws the title bar and the window's 1-pixel border in the title bar's blue.
    const QColor titleBlue(27, 114, 214); // the accent, dark enough for white text on it
    QCOMPARE(pixel(window, QPoint(0, 400)), titleBlue);
    QCOMPARE(pixel(window, QPoint(779, 729)), titleBlue);
    QCOMPARE(pixel(window->findChild<CTitleFrame *>(), QPoint(300, 20)), titleBlue);
}

static void runSuiteOnceStarted()
{
    QTimer::singleShot(0, [] {
        tst_main suite;
        suiteResult = QTest::qExec(&suite, savedArgc, savedArgv);
        MainWindow *window = theWindow();
        if (window)
            QTest::mouseClick(window->findChild<QPushButton *>("closeButton"), Qt::LeftButton);
        if (!window || window->isVisible())
            QCoreApplication::exit(1);
    });
}
Q_COREAPP_STARTUP_FUNCTION(runSuiteOnceStarted)

int main(int argc, char *argv[])
{
    // The program starts in a working directory holding what the build assembled, without
    // settings: so in Simplified Chinese.
    ScratchDir scratch;
    for (const char *name : {"resource.dll", "logo.png", "Lang/zh_cn.qm", "Lang/zh_tw.qm"})
        if (!scratch.copyRunFile(name)) {
            std::fprintf(stderr, "missing in the run folder: %s\n", name);
            return 1;
        }
    savedArgc = argc;
    savedArgv = argv;
    const int exitCode = matrixControllerMain(argc, argv);
    if (exitCode != 0) {
        std::fprintf(stderr, "the program ended with %d, not 0, after its window was closed\n", exitCode);
        return 1;
    }
    return suiteResult;
}

#include "tst_main.moc"
