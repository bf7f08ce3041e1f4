// The guard that holds the operator's input while the adapter waits for the device. The waits
// are announced as the adapter announces them (its waitStarted and waitEnded signals); a window
// with a button and an entry stands for the panels.
#include "ModalDialog.h"
#include "WidgetFinder.h"
#include "app/BusyGuard.h"
#include "panels/OperatorNotice.h"
#include "protocol/protocoladapter.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Counts the operator's input that reaches the widgets it watches.
class InputCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            ++count;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

const QString Awaited = QStringLiteral("Waiting for the card's answer");
constexpr int LongWaitMs = 30000;

} // namespace

class tst_BusyGuard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void inputIsHeldDuringAWait_data();
    void inputIsHeldDuringAWait();
    void aShortWaitShowsNothing();
    void aLongWaitSaysWhatItWaitsForAndCounts();
    void cancelEndsTheWaitOnce();
    void nestedWaitsHoldUntilTheOuterEnds();

private:
    void startWait() { emit protocoladapter::getInstance().waitStarted(Awaited, LongWaitMs); }
    void endWait() { emit protocoladapter::getInstance().waitEnded(); }
    QPushButton *cancelButton() const;

    std::unique_ptr<QWidget> window;
    QPushButton *button = nullptr;
    QLineEdit *field = nullptr;
    BusyGuard *guard = nullptr;
    int cancels = 0;
};

void tst_BusyGuard::init()
{
    window = std::make_unique<QWidget>();
    button = new QPushButton("Switch", window.get());
    field = new QLineEdit(window.get());
    auto *layout = new QVBoxLayout(window.get());
    layout->addWidget(button);
    layout->addWidget(field);
    cancels = 0;
    guard = new BusyGuard(window.get(), [this] { ++cancels; });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void tst_BusyGuard::cleanup()
{
    while (guard->isWaiting())
        endWait();
    window.reset();
    QVERIFY(!QApplication::overrideCursor());
}

QPushButton *tst_BusyGuard::cancelButton() const
{
    return guard->dialog() ? guard->dialog()->findChild<QPushButton *>("waitCancelButton") : nullptr;
}

void tst_BusyGuard::inputIsHeldDuringAWait_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("click") << "click";
    QTest::newRow("double click") << "double click";
    QTest::newRow("space on the button") << "space";
    QTest::newRow("typing") << "typing";
}

// During the wait nothing reaches the window; after it, the same input works.
void tst_BusyGuard::inputIsHeldDuringAWait()
{
    QFETCH(QString, input);
    QSignalSpy clicked(button, &QPushButton::clicked);
    InputCounter reached;
    button->installEventFilter(&reached);
    field->installEventFilter(&reached);
    const auto give = [&] {
        if (input == "click")
            QTest::mouseClick(button, Qt::LeftButton);
        else if (input == "double click")
            QTest::mouseDClick(button, Qt::LeftButton);
        else if (input == "space")
            QTest::keyClick(button, Qt::Key_Space);
        else
            QTest::keyClicks(field, "12");
    };
    button->setFocus();
    startWait();
    QVERIFY(guard->isWaiting());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    give();
    QCOMPARE(reached.count, 0);
    QCOMPARE(clicked.size(), 0);
    QCOMPARE(field->text(), QString());

    endWait();
    QVERIFY(!guard->isWaiting());
    QVERIFY(!QApplication::overrideCursor());
    button->setFocus();
    give();
    QVERIFY(reached.count > 0);
}

void tst_BusyGuard::aShortWaitShowsNothing()
{
    startWait();
    QCoreApplication::processEvents();
    endWait();
    QVERIFY(!guard->dialog() || !guard->dialog()->isVisible());
}

// The window comes after a second (not before), names what is awaited and counts the seconds.
void tst_BusyGuard::aLongWaitSaysWhatItWaitsForAndCounts()
{
    QElapsedTimer since;
    since.start();
    startWait();
    QTRY_VERIFY_WITH_TIMEOUT(guard->dialog() && guard->dialog()->isVisible(), 10000);
    QVERIFY(since.elapsed() >= BusyGuard::DialogDelayMs);
    auto *label = guard->dialog()->findChild<QLabel *>();
    QVERIFY(label);
    QVERIFY2(label->text().startsWith(Awaited + QString::fromUtf8("\u2026 ")), qPrintable(label->text()));
    // The count runs against the wait's limit.
    const QString limit = QStringLiteral(" of %1 s").arg((LongWaitMs + 999) / 1000);
    QTRY_VERIFY_WITH_TIMEOUT(label->text().endsWith(" 2 s" + limit), 10000);
    QVERIFY(since.elapsed() >= 2000);
    QCOMPARE(cancelButton()->text(), QString("Cancel"));

    endWait();
    QVERIFY(!guard->dialog()->isVisible());
}

// Cancel gets through the guard, asks the adapter once, and the adapter's end closes the window.
void tst_BusyGuard::cancelEndsTheWaitOnce()
{
    startWait();
    QTRY_VERIFY_WITH_TIMEOUT(guard->dialog() && guard->dialog()->isVisible(), 10000);
    QSignalSpy said(&OperatorNotice::instance(), &OperatorNotice::refused);
    QSignalSpy cancelled(guard, &BusyGuard::cancelledByOperator);
    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    QCOMPARE(cancels, 1);
    // Said as the operator's doing, naming what was awaited.
    QCOMPARE(said.size(), 1);
    QCOMPARE(said.at(0).at(0).toString(), "Cancelled by the operator: " + Awaited + ".");
    QCOMPARE(cancelled.size(), 1);
    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    QCOMPARE(cancels, 1);
    endWait();
    QVERIFY(!guard->dialog()->isVisible());

    // The next long wait offers Cancel again.
    startWait();
    QTRY_VERIFY_WITH_TIMEOUT(guard->dialog()->isVisible(), 10000);
    QVERIFY(cancelButton()->isEnabled());
    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    QCOMPARE(cancels, 2);
}

void tst_BusyGuard::nestedWaitsHoldUntilTheOuterEnds()
{
    QSignalSpy clicked(button, &QPushButton::clicked);
    startWait();
    startWait();
    endWait();
    QVERIFY(guard->isWaiting());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.size(), 0);
    endWait();
    QVERIFY(!guard->isWaiting());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    endWait(); // an unmatched end changes nothing
    QVERIFY(!guard->isWaiting());
}

QTEST_MAIN(tst_BusyGuard)
#include "tst_BusyGuard.moc"
