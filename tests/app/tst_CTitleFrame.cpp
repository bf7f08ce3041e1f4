/*
 * Tests the title bar hosted in a plain top-level widget: its fixed layout, the logo, the menu and
 * its language entries, language choice with its signal and its write to AppConfig.ini, the
 * matrix-ID dialog writing UserData.ini, the operator notice, the remote-port error, the about
 * dialog, and dragging, minimising and closing the host. Cases share the one settings snapshot,
 * first built in initTestCase from a UserData.ini holding id 3; later cases set its fields
 * directly before building a Window. Dialogs opened by menu actions are driven by an onNextModal
 * callback registered before the action is triggered, and that callback reads every result before
 * closing the dialog.
 */
#include "ModalDialog.h"
#include "ScratchDir.h"
#include "TitleBarProbe.h"
#include "Translations.h"
#include "app/CAboutversion.h"
#include "app/CTitleFrame.h"
#include "app/NoticeLabel.h"
#include "panels/CAliasSetting.h"
#include "panels/OperatorNotice.h"
#include "protocol/protocoladapter.h"
#include "service/MatrixService.h"
#include "settings/SettingsSnapshot.h"

#include <QBoxLayout>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

// A top-level window holding a title bar, as the main window does.
struct Window
{
    // The bar is a child of the host, so the bar's parent is the host, and dialogs the bar opens
    // are checked against the host as their parent.
    Window()
    {
        host.resize(400, 300);
        bar = new CTitleFrame(&host);
    }
    QWidget host;
    // Owned by the host through Qt's parent link and deleted with it.
    CTitleFrame *bar;
};

// Returns the first push button whose text matches exactly, or nullptr; the lookup by English text
// relies on the suite running without translations.
QPushButton *pushButton(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void sendMouse(QWidget *to, QEvent::Type type, const QPoint &global, Qt::MouseButton button)
{
    // The buttons held are empty only on release; a move reports no triggering button but keeps
    // the button as held, so a move after a left press carries NoButton and LeftButton.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, to->mapFromGlobal(global), global, type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    // sendEvent delivers at once, so the bar has handled the event when this returns.
    QApplication::sendEvent(to, &event);
}

// On the about dialog a count of 1 means the notice is hidden and 0 means it has been revealed.
int hiddenLabels(QWidget *dialog)
{
    int hidden = 0;
    for (QLabel *label : dialog->findChildren<QLabel *>())
        hidden += label->isHidden() ? 1 : 0;
    return hidden;
}

} // namespace

// The title bar on its own, without translations. The settings snapshot is one per process: the
// first case builds it, and cases that need another start value set its fields, as the program's
// own writers do. Each case that writes files works in a scratch folder of its own, so the settings
// layer never serves a file it cached for another case.
class tst_CTitleFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void barLayoutAndNames();
    void logoReplacesTheTitleText();
    void menuEntriesInOrder();
    void storedLanguageIsCheckedAtStart_data();
    void storedLanguageIsCheckedAtStart();
    void choosingALanguage_data();
    void choosingALanguage();
    void matrixIdThroughTheDialog_data();
    void matrixIdThroughTheDialog();
    void matrixIdDialogIsReusedAndShowsTheStoredId();
    void refusalsShowForAWhile();
    void remotePortTakenAtStartIsSaidInTheWindow();
    void copyrightOpensAFreshAboutDialog();
    void dragMovesTheWindow_data();
    void dragMovesTheWindow();
    void minimiseAndCloseTheWindow();

private:
    // Scratch folder for the whole run, where initTestCase writes UserData.ini before the snapshot
    // is first used.
    ScratchDir startDir;
};

void tst_CTitleFrame::initTestCase()
{
    QVERIFY(startDir.isValid());
    QVERIFY(startDir.write("UserData.ini", "[General]\nid=3\n"));
    // The snapshot is first asked for only after the file exists, so an id of 3 shows it was read
    // from that file.
    QCOMPARE(settingsSnapshot().id, 3);
}

void tst_CTitleFrame::barLayoutAndNames()
{
    Window w;
    QCOMPARE(w.bar->height(), 40);
    // Equal minimum and maximum heights keep the bar at 40.
    QCOMPARE(w.bar->minimumHeight(), w.bar->maximumHeight());

    auto *layout = qobject_cast<QHBoxLayout *>(w.bar->layout());
    QVERIFY(layout);
    QStringList order;
    // Turns the layout into names: widgets by object name, spacers with a stretch factor as
    // "stretch N", fixed spacers as "space W" from their hinted width.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget())
            order << item->widget()->objectName();
        else if (item->spacerItem())
            order << (layout->stretch(i) ? QString("stretch %1").arg(layout->stretch(i))
                                         : QString("space %1").arg(item->spacerItem()->sizeHint().width()));
    }
    QCOMPARE(order, QStringList({"space 10", "titleLabel", "space 10", "operatorNotice", "remoteLabel", "aboutButton",
                                 "minimizeButton", "closeButton"}));
    // A stretch of 200 gives the notice the spare width of the bar.
    QCOMPARE(layout->stretch(layout->indexOf(w.bar->findChild<QLabel *>("operatorNotice"))), 200);
    QCOMPARE(layout->spacing(), 0);
    // Margins are left, top, right, bottom: only the right and bottom edges get 6.
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 6, 6));
    for (const char *name : {"aboutButton", "minimizeButton", "closeButton"})
        QCOMPARE(TitleBarProbe(w.bar).button(name)->text(), QString());
}

void tst_CTitleFrame::logoReplacesTheTitleText()
{
    // This scratch folder has no logo.png yet, so the first bar has neither text nor picture.
    ScratchDir scratch;
    {
        Window withoutLogo;
        auto *label = withoutLogo.bar->findChild<QLabel *>("titleLabel");
        QVERIFY(label);
        QVERIFY(label->text().isEmpty()); // never "Matrix Controller"
        QVERIFY(label->pixmap(Qt::ReturnByValue).isNull());
    }
    // The logo is copied before the second Window is built; a bar built after the copy shows the
    // picture scaled, still without text.
    QVERIFY(scratch.copyRunFile("logo.png"));
    Window withLogo;
    auto *label = withLogo.bar->findChild<QLabel *>("titleLabel");
    QVERIFY(!label->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(label->hasScaledContents());
    QVERIFY(label->text().isEmpty());
}

void tst_CTitleFrame::menuEntriesInOrder()
{
    Window w;
    TitleBarProbe probe(w.bar);
    QVERIFY(probe.menu());
    QCOMPARE(probe.menu()->parent(), w.bar);
    // Without translations the menu shows the texts of language 2, the English entry in the
    // language rows.
    QCOMPARE(probe.menuTexts(), languageTexts(2).menu);
    QCOMPARE(probe.languageNames(), languageNames());
    for (QAction *entry : probe.languageEntries())
        QVERIFY(entry->isCheckable());

    // A language change re-applies the menu texts and leaves the language names alone.
    QEvent change(QEvent::LanguageChange);
    // A language change re-applies the menu texts, so they must come out the same.
    QApplication::sendEvent(w.bar, &change);
    QCOMPARE(probe.menuTexts(), languageTexts(2).menu);
    QCOMPARE(probe.languageNames(), languageNames());
}

void tst_CTitleFrame::storedLanguageIsCheckedAtStart_data()
{
    QTest::addColumn<int>("langType");
    QTest::addColumn<QList<int>>("checked");
    QTest::newRow("simplified") << 0 << QList<int>{0};
    QTest::newRow("traditional") << 1 << QList<int>{1};
    QTest::newRow("english") << 2 << QList<int>{2};
    // Out-of-range and negative values leave every entry unchecked rather than falling back to
    // one.
    QTest::newRow("out of range") << 5 << QList<int>{};
    QTest::newRow("negative") << -1 << QList<int>{};
}

void tst_CTitleFrame::storedLanguageIsCheckedAtStart()
{
    QFETCH(int, langType);
    // Set before the Window is built, because the bar checks its entry while it is constructed.
    settingsSnapshot().langType = langType;
    Window w;
    QTEST(TitleBarProbe(w.bar).checkedLanguages(), "checked");
}

void tst_CTitleFrame::choosingALanguage_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown"); // the language of this start (--lang), else the stored one
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("changes");

    // A choice counts as a change unless it matches both the stored and the shown language: the
    // last two rows each match only one and still change.
    QTest::newRow("english over simplified") << 0 << 0 << 2 << true;
    QTest::newRow("traditional over english") << 2 << 2 << 1 << true;
    QTest::newRow("simplified over traditional") << 1 << 1 << 0 << true;
    QTest::newRow("simplified over an unknown number") << 5 << 5 << 0 << true;
    QTest::newRow("the stored one again") << 1 << 1 << 1 << false;
    QTest::newRow("the stored simplified again") << 0 << 0 << 0 << false;
    QTest::newRow("the stored one while english is shown") << 0 << 2 << 0 << true;
    QTest::newRow("the shown one, not stored") << 0 << 2 << 2 << true;
}

void tst_CTitleFrame::choosingALanguage()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    QFETCH(int, chosen);
    QFETCH(bool, changes);

    ScratchDir scratch;
    // Spaces around "=" tell whether the file was written again: the settings layer would drop them.
    const QByteArray before = QString("[General]\nlangType = %1\n").arg(stored).toUtf8();
    QVERIFY(scratch.write("AppConfig.ini", before));
    settingsSnapshot().langType = shown;
    Window w;
    TitleBarProbe probe(w.bar);
    // Spies on the changLang signal by its declared name, counting emissions and their argument.
    QSignalSpy changed(w.bar, SIGNAL(changLang(int)));

    probe.chooseLanguage(chosen);

    QCOMPARE(probe.checkedLanguages(), QList<int>{chosen});
    if (changes) {
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), chosen);
        QCOMPARE(settingsSnapshot().langType, chosen);
        QCOMPARE(QSettings("AppConfig.ini", QSettings::IniFormat).value("langType").toInt(), chosen);
    } else {
        QCOMPARE(changed.count(), 0);
        // Comparing raw bytes works because the spaces around "=" survive only if nothing rewrote
        // the file.
        QCOMPARE(scratch.read("AppConfig.ini"), before);
        QCOMPARE(settingsSnapshot().langType, stored);
    }

    // Choosing the checked entry again keeps it checked and changes nothing more.
    probe.chooseLanguage(chosen);
    QCOMPARE(probe.checkedLanguages(), QList<int>{chosen});
    QCOMPARE(changed.count(), changes ? 1 : 0);
}

void tst_CTitleFrame::matrixIdThroughTheDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("stored"); // -1: nothing stored
    QTest::addColumn<QString>("refusal"); // the dialog stays open saying this; then cancelled

    // The accepted range is 0 to 2147483647, the largest int; the rows test both ends, and
    // 2147483648, one beyond, is refused.
    const QString notANumber = "The matrix ID must be a whole number from 0 to 2147483647.";
    QTest::newRow("a number, confirmed") << "12" << "OK" << 12 << QString();
    QTest::newRow("zero") << "0" << "OK" << 0 << QString();
    QTest::newRow("the largest") << "2147483647" << "OK" << 2147483647 << QString();
    QTest::newRow("a number, cancelled") << "12" << "Cancel" << -1 << QString();
    QTest::newRow("not a number") << "abc" << "OK" << -1 << notANumber;
    QTest::newRow("empty gives the default text, not a number") << "" << "OK" << -1 << notANumber;
    QTest::newRow("text after the digits") << "7x" << "OK" << -1 << notANumber;
    QTest::newRow("negative") << "-3" << "OK" << -1 << notANumber;
    QTest::newRow("beyond the int range") << "2147483648" << "OK" << -1 << notANumber;
}

void tst_CTitleFrame::matrixIdThroughTheDialog()
{
    QFETCH(QString, typed);
    QFETCH(QString, press);
    QFETCH(int, stored);
    QFETCH(QString, refusal);
    ScratchDir scratch;
    QVERIFY(scratch.write("UserData.ini", "[General]\nid=5\n"));
    // File and snapshot both hold 5, so the dialog opens on 5 and a refused or cancelled entry can
    // be checked against the untouched file byte for byte.
    settingsSnapshot().id = 5;
    Window w;
    TitleBarProbe probe(w.bar);

    QString title, defaultText, newText, said;
    bool stayedOpen = false;
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<CAliasSetting *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->parentWidget(), &w.host); // the title bar's parent
        title = dialog->windowTitle();
        // The first field shows the default text and the second the editable current id, which the
        // callback clears before typing.
        const auto fields = dialog->findChildren<QLineEdit *>();
        defaultText = fields.at(0)->text();
        newText = fields.at(1)->text();
        fields.at(1)->clear();
        QTest::keyClicks(fields.at(1), typed);
        QTest::mouseClick(pushButton(dialog, press), Qt::LeftButton);
        // Read straight after the press: a refused value keeps the dialog open, so Cancel then
        // closes it to let trigger() return.
        stayedOpen = dialog->isVisible();
        said = dialog->refusal();
        if (stayedOpen)
            QTest::mouseClick(pushButton(dialog, "Cancel"), Qt::LeftButton);
    });
    probe.matrixIdAction()->trigger();

    QCOMPARE(title, QString("Matrix ID Setting"));
    QCOMPARE(defaultText, QString("Matrix ID 5"));
    QCOMPARE(newText, QString("5"));
    QCOMPARE(stayedOpen, !refusal.isEmpty());
    QCOMPARE(said, refusal);
    // A stored value of -1 means the id stays 5 and the file keeps its exact bytes; otherwise the
    // file is read back through QSettings.
    const int expected = stored == -1 ? 5 : stored;
    QCOMPARE(settingsSnapshot().id, expected);
    const QByteArray onDisk = scratch.read("UserData.ini");
    if (stored == -1)
        QCOMPARE(onDisk, QByteArray("[General]\nid=5\n"));
    else
        QCOMPARE(QSettings("UserData.ini", QSettings::IniFormat).value("id").toInt(), stored);
}

// The latest refusal of any panel shows in the bar, whole in its tooltip, and goes after a while,
// not before.
void tst_CTitleFrame::refusalsShowForAWhile()
{
    Window w;
    w.host.resize(780, 300);
    // At 780 pixels the long notice cannot fit and has to be cut.
    w.bar->resize(780, 40); // as wide as the program's window
    w.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.host));
    auto *notice = w.bar->findChild<NoticeLabel *>("operatorNotice");
    QVERIFY(notice);
    QVERIFY(notice->text().isEmpty());

    // The first refusal is replaced before anything is checked, so only the latest may show.
    OperatorNotice::instance().refuse("First refusal");
    // The 200 extra characters make the text far wider than the bar.
    const QString latest = "Tick one input first: nothing was sent. " + QString(200, QChar('x'));
    QElapsedTimer shown;
    // Started just before the latest refusal, so the elapsed time measures how long it stayed.
    shown.start();
    OperatorNotice::instance().refuse(latest);
    QCOMPARE(notice->notice(), latest);
    QCOMPARE(notice->toolTip(), latest);
    // Retried until it holds, since the visible text may change only after events are processed.
    QTRY_VERIFY2(notice->text().startsWith("Tick one input first"), qPrintable(notice->text()));
    QVERIFY(notice->text().endsWith("…")); // cut to the room in the bar
    QVERIFY(notice->fontMetrics().horizontalAdvance(notice->text()) <= notice->contentsRect().width());

    // Waits up to ten times the shown time for the text to clear, then checks it did not clear
    // before that time had passed.
    QTRY_VERIFY_WITH_TIMEOUT(notice->text().isEmpty(), 10 * NoticeLabel::ShownMs);
    QVERIFY(shown.elapsed() >= NoticeLabel::ShownMs);
    QVERIFY(notice->toolTip().isEmpty());
}

// The bar starts the listeners as it is built: a port another program holds is said in the
// window's own notice, not only on standard error.
void tst_CTitleFrame::remotePortTakenAtStartIsSaidInTheWindow()
{
    QTcpServer holder;
    // Port 0 lets the system choose a free local port, which the holder then keeps taken.
    QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
    ScratchDir dir;
    // Remote control is on with its videohub port set to the taken one; the other two ports are 0.
    QVERIFY(dir.write("AppConfig.ini", QStringLiteral("[General]\nremoteControl=true\nremoteVideohubPort=%1\n"
                                                      "remoteControlPort=0\nremoteHttpPort=0\n")
                                           .arg(holder.serverPort())
                                           .toUtf8()));
    Window w;
    MatrixService &service = MatrixService::panelService();
    const bool listening = service.isListening();
    // Listening is stopped before the check, so a failed check still leaves no listeners running
    // for later cases.
    service.stopListening();
    QVERIFY(listening);

    auto *notice = w.bar->findChild<NoticeLabel *>("operatorNotice");
    QVERIFY(notice);
    // The notice starts with the remote-control prefix and names the taken port.
    QVERIFY2(notice->notice().startsWith("Remote control: "), qPrintable(notice->notice()));
    QVERIFY2(notice->notice().contains(QString::number(holder.serverPort())), qPrintable(notice->notice()));
}

void tst_CTitleFrame::matrixIdDialogIsReusedAndShowsTheStoredId()
{
    ScratchDir scratch;
    // No UserData.ini is written here; the dialog takes its id of 1 from the snapshot.
    settingsSnapshot().id = 1;
    Window w;
    TitleBarProbe probe(w.bar);
    QWidget *first = nullptr;
    onNextModal([&](QWidget *modal) {
        first = modal;
        // The second line edit is the editable id field.
        auto *field = modal->findChildren<QLineEdit *>().at(1);
        field->clear();
        QTest::keyClicks(field, "12");
        QTest::mouseClick(pushButton(modal, "OK"), Qt::LeftButton);
    });
    probe.matrixIdAction()->trigger();
    QCOMPARE(settingsSnapshot().id, 12);
    QCOMPARE(protocoladapter::getInstance().matrixId(), 12); // the device's commands follow at once

    QString shown;
    onNextModal([&](QWidget *modal) {
        // The second opening must hand over the same dialog object, now showing the id stored by
        // the first.
        QCOMPARE(modal, first);
        shown = modal->findChildren<QLineEdit *>().at(1)->text();
        QTest::mouseClick(pushButton(modal, "Cancel"), Qt::LeftButton);
    });
    probe.matrixIdAction()->trigger();
    QCOMPARE(shown, QString("12"));
    // Only one matrix-ID dialog was ever created under the host.
    QCOMPARE(w.host.findChildren<CAliasSetting *>().size(), 1);
}

void tst_CTitleFrame::copyrightOpensAFreshAboutDialog()
{
    ScratchDir scratch;
    QVERIFY(scratch.write("AppConfig.ini", "[General]\naboutCode=plexunlocker\n"));
    Window w;
    TitleBarProbe probe(w.bar);
    QList<int> hiddenAtOpening;
    QList<int> hiddenAtClosing;
    // Run for both openings; it records the hidden-label count when the dialog opens and again
    // after the code is entered.
    const auto unlockAndClose = [&](QWidget *modal) {
        QVERIFY(qobject_cast<CAboutversion *>(modal));
        QCOMPARE(modal->parentWidget(), &w.host);
        hiddenAtOpening << hiddenLabels(modal);
        QLineEdit *entry = modal->findChild<QLineEdit *>();
        QTest::keyClicks(entry, "plexunlocker");
        QTest::keyClick(entry, Qt::Key_Return);
        hiddenAtClosing << hiddenLabels(modal);
        QTest::keyClick(modal, Qt::Key_Escape);
    };
    onNextModal(unlockAndClose);
    probe.copyrightAction()->trigger();
    onNextModal(unlockAndClose);
    probe.copyrightAction()->trigger();

    // The notice unlocked in the first dialog is hidden again in the next one.
    QCOMPARE(hiddenAtOpening, QList<int>({1, 1}));
    QCOMPARE(hiddenAtClosing, QList<int>({0, 0}));
    QVERIFY(w.host.findChildren<CAboutversion *>().isEmpty()); // each one went when it closed
}

void tst_CTitleFrame::dragMovesTheWindow_data()
{
    // The button is kept as an int in the row and turned back into a mouse button below.
    QTest::addColumn<int>("pressed");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
}

void tst_CTitleFrame::dragMovesTheWindow()
{
    QFETCH(int, pressed);
    const auto button = Qt::MouseButton(pressed);
    Window w;
    w.host.move(100, 100);
    w.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.host));
    const QPoint start = w.host.pos();
    // Grabs the bar 150 pixels in and 20 down, given in global coordinates.
    const QPoint grab = w.bar->mapToGlobal(QPoint(150, 20));

    sendMouse(w.bar, QEvent::MouseButtonPress, grab, button);
    // Two moves, to (30,20) and then (45,10) from the grab point, leave the window at start plus
    // (45,10): the offset is taken from the press point, not added up over moves, which would give
    // (75,30).
    sendMouse(w.bar, QEvent::MouseMove, grab + QPoint(30, 20), button);
    sendMouse(w.bar, QEvent::MouseMove, grab + QPoint(45, 10), button);
    QCOMPARE(w.host.pos(), start + QPoint(45, 10));

    sendMouse(w.bar, QEvent::MouseButtonRelease, grab + QPoint(45, 10), button);
    // This move still reports the button as held, so the window staying put shows the drag ended
    // with the release event itself.
    sendMouse(w.bar, QEvent::MouseMove, grab + QPoint(200, 200), button);
    QCOMPARE(w.host.pos(), start + QPoint(45, 10)); // released: moving no longer drags
}

void tst_CTitleFrame::minimiseAndCloseTheWindow()
{
    Window w;
    w.host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.host));
    TitleBarProbe probe(w.bar);

    // The minimise button acts on the host window, not on the bar.
    QTest::mouseClick(probe.button("minimizeButton"), Qt::LeftButton);
    QVERIFY(w.host.isMinimized());

    // The host is restored first, so the close button is tested on a normal window.
    w.host.showNormal();
    QTest::mouseClick(probe.button("closeButton"), Qt::LeftButton);
    QVERIFY(!w.host.isVisible());
}

// Builds the application object and runs the private slots as test cases in declaration order.
QTEST_MAIN(tst_CTitleFrame)
#include "tst_CTitleFrame.moc"
