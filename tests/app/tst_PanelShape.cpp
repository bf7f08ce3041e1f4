/*
 * Checks that the main window's connection panel keeps every control in place when its link
 * indicator lines change. Each data row picks a language through the title bar and resets both
 * links to closed. It then records where each visible button, table, combo box and group box sits
 * in window coordinates, and checks that no button is crowded. Next it emits the row's link
 * statuses on the adapter's signal, optionally marks the serial link as not answering, flushes
 * layout requests and compares the positions again, listing every control that moved. Finally each
 * indicator label must stay one line high, start like its tooltip and fit its width.
 */
#include "LinkStatuses.h"
#include "ScratchDir.h"
#include "TitleBarProbe.h"
#include "app/ApplicationLook.h"
#include "app/CTitleFrame.h"
#include "app/MainWindow.h"
#include "panels/CConnectFrame.h"
#include "panels/CardTablePanel.h"
#include "panels/LinkIndicator.h"
#include "protocol/protocoladapter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QtTest>

namespace {

// Where each control of the connection panel lies, by what it is.
using Shape = QMap<QString, QRect>;

// Keys a control for the before and after snapshots: its objectName when it has one, otherwise its
// class name and its index among its parent's children, such as "QPushButton#4". This key stays
// stable only while the parent's children are unchanged.
QString nameOf(QWidget *control)
{
    QString name = control->objectName();
    if (name.isEmpty())
        name = QStringLiteral("%1#%2").arg(control->metaObject()->className()).arg(control->parentWidget()->children().indexOf(control));
    return name;
}

Shape shapeOf(QWidget *panel, QWidget *window)
{
    Shape shape;
    // Positions are mapped into window coordinates, so a control counts as moved even when only a
    // parent shifted. Hidden controls are left out, and a second control with the same key
    // overwrites the first.
    auto place = [&](QWidget *control) {
        if (control->isVisible())
            shape.insert(nameOf(control), QRect(control->mapTo(window, QPoint(0, 0)), control->size()));
    };
    for (QAbstractButton *button : panel->findChildren<QAbstractButton *>())
        place(button);
    for (QTableView *table : panel->findChildren<QTableView *>())
        place(table);
    for (QComboBox *list : panel->findChildren<QComboBox *>())
        place(list);
    for (QGroupBox *group : panel->findChildren<QGroupBox *>())
        place(group);
    return shape;
}

// Buttons that overlap another or are squeezed below the height their style asks for.
QStringList crowded(QWidget *panel)
{
    QStringList found;
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *button : panel->findChildren<QAbstractButton *>())
        if (button->isVisible())
            buttons << button;
    for (QAbstractButton *button : buttons) {
        // The button is too short when its height is below the height its style's minimumSizeHint
        // asks for.
        if (button->height() < button->minimumSizeHint().height())
            found << QStringLiteral("%1 is %2 px high, below %3").arg(nameOf(button)).arg(button->height()).arg(button->minimumSizeHint().height());
        for (QAbstractButton *other : buttons) {
            // Comparing the pointers checks each pair once. Geometry is relative to the parent, so
            // only siblings are compared.
            if (button < other && button->geometry().intersects(other->geometry()) && button->parent() == other->parent())
                found << QStringLiteral("%1 overlaps %2").arg(nameOf(button), nameOf(other));
        }
    }
    return found;
}

QStringList moved(const Shape &before, const Shape &after)
{
    QStringList found;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        // A control missing from the later snapshot gets a null QRect from value() and so is
        // listed as moved. Controls that appear only in the later snapshot are not looked at.
        const QRect now = after.value(it.key());
        if (now != it.value())
            found << QStringLiteral("%1 %2,%3 %4x%5 -> %6,%7 %8x%9")
                         .arg(it.key())
                         .arg(it.value().x()).arg(it.value().y()).arg(it.value().width()).arg(it.value().height())
                         .arg(now.x()).arg(now.y()).arg(now.width()).arg(now.height());
    }
    return found;
}


// A long serial path and a card address fill the link lines with wide text.
const QString LongPort = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
const QString Card = QStringLiteral("192.168.100.200:6800");

void deliverLanguageChange()
{
    // A second pass delivers the events that were posted while the first pass handled the language
    // change.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

// The connection panel keeps its shape whatever its link lines say: a long reason, a path, the
// command mark or a silent device never take room from the card table or move a button, in any
// language.
class tst_PanelShape : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linkLinesLeaveTheLayoutAlone_data();
    void linkLinesLeaveTheLayoutAlone();
    void cleanupTestCase();

private:
    void chooseLanguage(int language);
    void showCalm();

    ScratchDir scratch;
    // The test owns this window and deletes it in cleanupTestCase.
    MainWindow *window = nullptr;
    CConnectFrame *panel = nullptr;
};

void tst_PanelShape::initTestCase()
{
    QVERIFY(scratch.isValid());
    // The translation files and the other run files are copied into the scratch directory, so
    // switching language has the files it loads.
    for (const char *file : {"Lang/zh_cn.qm", "Lang/zh_tw.qm", "resource.dll", "logo.png"})
        QVERIFY(scratch.copyRunFile(file));
    QVERIFY(scratch.write("AppConfig.ini", "[General]\nlangType=2\n"));
    ApplicationLook::install(*qApp);
    window = new MainWindow;
    ApplicationLook::applyFont(*qApp);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    panel = window->findChild<CConnectFrame *>();
    QVERIFY(panel);
}

void tst_PanelShape::linkLinesLeaveTheLayoutAlone_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QList<LinkStatus>>("statuses");
    QTest::addColumn<QString>("silence");

    const QString longReason = QStringLiteral("The remote host closed the connection while the device was being read, "
                                              "and the link could not be opened again");
    const QList<LinkStatus> lost = {makeStatus(LinkKind::Serial, LinkState::Lost, LongPort, longReason),
                                    makeStatus(LinkKind::Net, LinkState::Reconnecting, Card, longReason)};
    const QList<LinkStatus> refused = {makeStatus(LinkKind::Serial, LinkState::Failed, LongPort, QStringLiteral("Permission denied")),
                                       makeStatus(LinkKind::Net, LinkState::Failed, Card, QStringLiteral("Connection refused"))};
    const QList<LinkStatus> bothUp = {makeStatus(LinkKind::Serial, LinkState::Up, LongPort),
                                      makeStatus(LinkKind::Net, LinkState::Up, Card)};
    const QString mute = QStringLiteral("the device did not answer the status read within 2 s; check the matrix ID and the cable");
    // Indexed by the language number given to chooseLanguage. The loop order 2, 0, 1 runs English
    // first, and rows are named like "English, lost".
    const char *languages[] = {"Simplified Chinese", "Traditional Chinese", "English"};
    for (int language : {2, 0, 1}) {
        auto row = [&](const char *what) -> QTestData & { return QTest::addRow("%s, %s", languages[language], what); };
        row("lost") << language << lost << QString();
        row("refused") << language << refused << QString();
        row("both up") << language << bothUp << QString();
        // The mute device row keeps both links up and adds only the not-answering text for the
        // serial link.
        row("mute device") << language << bothUp << mute;
    }
}

void tst_PanelShape::linkLinesLeaveTheLayoutAlone()
{
    QFETCH(int, language);
    QFETCH(QList<LinkStatus>, statuses);
    QFETCH(QString, silence);
    chooseLanguage(language);
    showCalm();
    const Shape calm = shapeOf(panel, window);
    // More than eight controls must be found, so an empty or near-empty snapshot cannot pass the
    // comparison by default.
    QVERIFY(calm.size() > 8);
    const QStringList tight = crowded(panel);
    QVERIFY2(tight.isEmpty(), qPrintable(tight.join(QStringLiteral("; "))));

    auto *indicator = panel->findChild<LinkIndicator *>();
    QVERIFY(indicator);
    for (const LinkStatus &s : statuses)
        emit protocoladapter::getInstance().linkStateChanged(s);
    if (!silence.isEmpty())
        indicator->setNotAnswering(LinkKind::Serial, silence);
    QCoreApplication::processEvents();
    // Posted layout requests are handled before measuring, so any layout change caused by the new
    // text shows in the second snapshot.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    const QStringList changes = moved(calm, shapeOf(panel, window));
    QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QStringLiteral("; "))));

    // Each line stays one line, starts with its state, and shows all of it in the tooltip.
    for (QLabel *line : indicator->findChildren<QLabel *>()) {
        // One line high means the font's line height plus both margins, with 4 px to spare.
        QVERIFY2(line->height() <= line->fontMetrics().height() + 2 * line->margin() + 4,
                 qPrintable(QStringLiteral("%1 is %2 px high").arg(line->objectName()).arg(line->height())));
        // Every label other than serialLinkState is checked against the net link's text.
        const LinkKind kind = line->objectName() == QLatin1String("serialLinkState") ? LinkKind::Serial : LinkKind::Net;
        QCOMPARE(line->toolTip(), indicator->text(kind));
        // The first four characters of the full text carry the state, and the visible line must
        // begin with them even when the rest is cut.
        const QString start = indicator->text(kind).left(4);
        QVERIFY2(line->text().startsWith(start), qPrintable(line->text()));
        QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width(),
                 qPrintable(line->text()));
    }
}

void tst_PanelShape::cleanupTestCase()
{
    // Deleting the window here lets it go before the application object does.
    delete window;
    window = nullptr;
}

void tst_PanelShape::chooseLanguage(int language)
{
    TitleBarProbe(window->findChild<CTitleFrame *>()).chooseLanguage(language);
    deliverLanguageChange();
}

// Both links closed, as at start.
void tst_PanelShape::showCalm()
{
    // Both links return to closed with an empty address before each row, so every row measures
    // from the same starting shape.
    emit protocoladapter::getInstance().linkStateChanged(makeStatus(LinkKind::Serial, LinkState::Closed, QString()));
    emit protocoladapter::getInstance().linkStateChanged(makeStatus(LinkKind::Net, LinkState::Closed, QString()));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QTEST_MAIN(tst_PanelShape)
#include "tst_PanelShape.moc"
