#include "ModalDialog.h"
#include "PtyPair.h"
#include "ScratchDir.h"
#include "ShownTexts.h"
#include "TitleBarProbe.h"
#include "app/ApplicationLook.h"
#include "app/CAboutversion.h"
#include "app/CTitleFrame.h"
#include "app/MainWindow.h"
#include "panels/CAliasSetting.h"
#include "panels/CConfigIPDlg.h"
#include "panels/CSwitcherFrame.h"
#include "panels/RouteSourceLabel.h"
#include "protocol/protocoladapter.h"
#include "settings/DeviceFacts.h"
#include "settings/SettingsStore.h"
#include "widgets/CheckBoxWithMenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace {

// A serial port as a stable device name gives it: far longer than the port list is wide.
const QString LongPortLink = QStringLiteral("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
// An operator's name for the first input, far longer than the input column is wide.
const QString LongInputName = QStringLiteral("Camera at the back of the hall, left side");
constexpr int AliasKinds = 5; // scene, matrix in, matrix out, matrix ID, IP card
// Names of 16 characters, the longest a box and a source label show whole: outputs 1 to 12 and
// input 2 have one, outputs 13 to 16 read as the language names them.
constexpr int WholeNameLength = 16;
constexpr int NamedOutputs = 12;
const QString LongSourceName = QStringLiteral("Main Stage Cam 2");

QString outputName(int number)
{
    return QStringLiteral("Meeting Room %1").arg(number, 3, 10, QLatin1Char('0'));
}

QByteArray aliasFile()
{
    QByteArray text = "[InputAlias]\n2=" + LongSourceName.toUtf8() + "\n[OutputAlias]\n";
    for (int n = 1; n <= NamedOutputs; ++n)
        text += QByteArray::number(n) + '=' + outputName(n).toUtf8() + '\n';
    return text;
}

// Outputs 1 to 8 show input 2 (a name of 16 characters), the others input 1 (a name far longer).
QMap<int, int> sourcesOfAllKinds()
{
    QMap<int, int> table;
    for (int k = 0; k < DeviceFacts::OutputCount; ++k)
        table.insert(k, k < DeviceFacts::OutputCount / 2 ? 1 : 0);
    return table;
}

// An operator's name as a control shows it, with the mark of an assumed route or cut short.
bool isOperatorName(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("[?…\\s]+$")));
    if (text.isEmpty())
        return false;
    if (LongInputName.startsWith(text) || LongSourceName.startsWith(text))
        return true;
    for (int n = 1; n <= NamedOutputs; ++n) {
        if (outputName(n).startsWith(text))
            return true;
    }
    return false;
}

// The boxes and source labels whose text is short enough to be shown whole but is cut.
QStringList namesCut(QWidget *window)
{
    QStringList found;
    for (CheckBoxWithMenu *box : window->findChildren<CheckBoxWithMenu *>()) {
        if (box->text().size() <= WholeNameLength && box->shownText() != box->text())
            found << QStringLiteral("box \"%1\" reads \"%2\"").arg(box->text(), box->shownText());
    }
    for (RouteSourceLabel *label : window->findChildren<RouteSourceLabel *>()) {
        if (label->sourceName().size() <= WholeNameLength && label->text() != label->fullText())
            found << QStringLiteral("source \"%1\" reads \"%2\"").arg(label->fullText(), label->text());
    }
    return found;
}

// Texts that stay as they are in every language: device names, numbers, paths, the product line.
const QRegularExpression &sameInEveryLanguage()
{
    static const QRegularExpression names(QStringLiteral(
        "^(\\d+|HDMI\\d|DP|UA\\d|IP|\\d+\\*\\d+@\\d+HZ|COM\\d+|tty\\S*|/\\S*|MATRIX switcher System V[\\d.]+)$"));
    return names;
}

bool hasLatinLetters(const QString &text)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    return text.contains(latin);
}

bool hasChinese(const QString &text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

// A control of the kind given with too little room for its text, or out of sight.
QWidget *squeezedControl(const QString &kind, QWidget *host)
{
    const QString text = QStringLiteral("A text much wider than forty pixels");
    const QRect squeezed(0, 0, 40, 30);
    QWidget *control = nullptr;
    if (kind == "button") {
        control = new QPushButton(text, host);
    } else if (kind == "label") {
        control = new QLabel(text, host);
    } else if (kind == "check") {
        control = new QCheckBox(text, host);
    } else if (kind == "combo") {
        auto *combo = new QComboBox(host);
        combo->addItem(text);
        control = combo;
    } else if (kind == "group") {
        control = new QGroupBox(text, host);
    } else if (kind == "wrapped") {
        auto *label = new QLabel(QStringLiteral("物理地址物理地址物理地址"), host); // one word
        label->setWordWrap(true);
        control = label;
    } else if (kind == "roomy") {
        control = new QPushButton(QStringLiteral("OK"), host);
        control->setGeometry(0, 0, 120, 40);
        return control;
    } else {
        control = new QLabel(QStringLiteral("short"), host);
        control->setGeometry(host->width() - squeezed.width() / 2, 0, squeezed.width(), squeezed.height());
        return control;
    }
    control->setGeometry(squeezed);
    return control;
}

// Qt posts a language change to the application, which posts it on to every window: two rounds.
void deliverLanguageChange()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

// The real window, styled as the program styles it, in each of its languages: every text of
// every visible control and dialog fits its control, names of up to 16 characters on the outputs
// and as their sources read whole after any number of language changes, and the Chinese
// interfaces show no English text but device names and the operator's names.
class tst_WindowTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checkerSeesClippedTexts_data();
    void checkerSeesClippedTexts();
    void everyTextFits_data();
    void everyTextFits();
    void cleanupTestCase();

private:
    void chooseLanguage(int language);
    void nameTheFirstInput(const QString &name);
    QList<QWidget *> dialogs();
    static QStringList problems(QWidget *window);
    static QStringList untranslated(QWidget *window);

    ScratchDir scratch;
    PtyPair pty;
    MainWindow *window = nullptr;
    std::vector<std::unique_ptr<QDialog>> ownDialogs;
};

void tst_WindowTexts::initTestCase()
{
    QVERIFY(scratch.isValid());
    QVERIFY(pty.isValid());
    for (const char *file : {"Lang/zh_cn.qm", "Lang/zh_tw.qm", "resource.dll", "logo.png"})
        QVERIFY(scratch.copyRunFile(file));
    QVERIFY(scratch.write("AppConfig.ini", "[General]\nlangType=2\n"));
    QVERIFY(scratch.write("AliasConfig.ini", aliasFile()));
    const QString port = scratch.filePath(LongPortLink);
    QVERIFY(QDir().mkpath(QFileInfo(port).path()));
    QVERIFY(QFile::link(pty.slaveName(), port));
    SettingsStore::setPort(port); // read when the window is built

    ApplicationLook::install(*qApp);
    window = new MainWindow;
    ApplicationLook::applyFont(*qApp);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *portList = window->findChild<QComboBox *>("portList");
    QVERIFY(portList);
    QCOMPARE(portList->currentText(), port);
}

void tst_WindowTexts::checkerSeesClippedTexts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("button") << "button" << "needs";
    QTest::newRow("label") << "label" << "needs";
    QTest::newRow("combo box") << "combo" << "needs";
    QTest::newRow("check box") << "check" << "needs";
    QTest::newRow("wrapped word") << "wrapped" << "needs";
    QTest::newRow("group title") << "group" << "needs";
    QTest::newRow("out of sight") << "hidden" << "out of sight";
    QTest::newRow("room enough") << "roomy" << "";
}

// The walker itself: a control squeezed below its text is reported, with its figures.
void tst_WindowTexts::checkerSeesClippedTexts()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    QWidget host;
    host.resize(400, 200);
    QWidget *probe = squeezedControl(kind, &host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QStringList found = problems(&host);
    if (expected.isEmpty()) {
        QCOMPARE(found, QStringList());
        return;
    }
    QCOMPARE(found.size(), 1);
    QVERIFY2(found.first().contains(expected), qPrintable(found.first()));
    QVERIFY2(found.first().contains(probe->metaObject()->className()), qPrintable(found.first()));
}

void tst_WindowTexts::everyTextFits_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 2;
    QTest::newRow("Simplified Chinese") << 0;
    QTest::newRow("Traditional Chinese") << 1;
    QTest::newRow("English again") << 2;
    QTest::newRow("Simplified Chinese again") << 0;
}

void tst_WindowTexts::everyTextFits()
{
    QFETCH(int, language);
    chooseLanguage(language);
    nameTheFirstInput(LongInputName); // a language change shows the default names again
    emit protocoladapter::getInstance().routeTableChanged(sourcesOfAllKinds(), false);
    QCOMPARE(window->size(), QSize(MainWindow::WindowWidth, MainWindow::WindowHeight));

    QStringList found = problems(window) + namesCut(window);
    QStringList foreign = language == 2 ? QStringList() : untranslated(window);
    for (QWidget *dialog : dialogs()) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        found += problems(dialog);
        if (language != 2)
            foreign += untranslated(dialog);
        dialog->hide();
    }
    for (const QString &problem : found)
        qWarning("does not fit: %s", qPrintable(problem)); // every one, beyond what a failure message holds
    for (const QString &text : foreign)
        qWarning("left in English: %s", qPrintable(text));
    QVERIFY2(found.isEmpty(), qPrintable(QString::number(found.size()) + " texts do not fit, the first: " + found.value(0)));
    QVERIFY2(foreign.isEmpty(), qPrintable(QString::number(foreign.size()) + " texts left in English, the first: " + foreign.value(0)));
}

void tst_WindowTexts::cleanupTestCase()
{
    ownDialogs.clear();
    delete window;
    window = nullptr;
}

void tst_WindowTexts::chooseLanguage(int language)
{
    TitleBarProbe(window->findChild<CTitleFrame *>()).chooseLanguage(language);
    deliverLanguageChange();
}

void tst_WindowTexts::nameTheFirstInput(const QString &name)
{
    auto *switcher = window->findChild<CSwitcherFrame *>();
    QVERIFY(switcher);
    auto *first = switcher->findChildren<CheckBoxWithMenu *>().value(0);
    QVERIFY(first);
    onNextModal([name](QWidget *modal) {
        const QList<QLineEdit *> edits = modal->findChildren<QLineEdit *>();
        edits.last()->setText(name); // the "New" field
        static_cast<QDialog *>(modal)->accept();
    });
    first->menuAction()->trigger();
    QCOMPARE(first->text(), name);
    QCoreApplication::processEvents(); // the grid takes the new text in
}

// The dialogs the window made so far, and one of each kind the panels open, made afresh in the
// language now chosen.
QList<QWidget *> tst_WindowTexts::dialogs()
{
    ownDialogs.clear();
    for (int kind = 0; kind < AliasKinds; ++kind) {
        auto dialog = std::make_unique<CAliasSetting>(kind);
        dialog->setIndex(1);
        ownDialogs.push_back(std::move(dialog));
    }
    ownDialogs.push_back(std::make_unique<CConfigIPDlg>());
    ownDialogs.push_back(std::make_unique<CAboutversion>());
    QList<QWidget *> all;
    for (QDialog *made : window->findChildren<QDialog *>())
        all << made;
    for (const auto &own : ownDialogs)
        all << own.get();
    return all;
}

QStringList tst_WindowTexts::problems(QWidget *window)
{
    window->grab(); // paints every control once, as the screen would
    QStringList found;
    for (const ShownText &shown : ShownTexts::of(window)) {
        const QString problem = shown.problem();
        if (!problem.isEmpty())
            found << problem;
    }
    return found;
}

QStringList tst_WindowTexts::untranslated(QWidget *window)
{
    QStringList found;
    for (const ShownText &shown : ShownTexts::of(window)) {
        if (hasLatinLetters(shown.text) && !hasChinese(shown.text)
            && !sameInEveryLanguage().match(shown.text).hasMatch()
            && !isOperatorName(shown.text))
            found << shown.place + " \"" + shown.text + "\"";
    }
    return found;
}

QTEST_MAIN(tst_WindowTexts)
#include "tst_WindowTexts.moc"
