// The question asked before an action that cannot be undone: only the button that names the
// action goes ahead; Enter, Escape and Cancel do not.
#include "ModalDialog.h"
#include "panels/ConfirmDialog.h"

#include <QAbstractButton>
#include <QtTest>

class tst_ConfirmDialog : public QObject
{
    Q_OBJECT

private slots:
    void onlyTheNamedButtonGoesAhead_data();
    void onlyTheNamedButtonGoesAhead();
};

void tst_ConfirmDialog::onlyTheNamedButtonGoesAhead_data()
{
    QTest::addColumn<QString>("answer"); // a button's text, or a key
    QTest::addColumn<bool>("goesAhead");
    QTest::newRow("the action") << "Remove" << true;
    QTest::newRow("Cancel") << "Cancel" << false;
    QTest::newRow("Enter") << "Enter" << false;
    QTest::newRow("Escape") << "Escape" << false;
}

// ConfirmDialog::ask is called after the handler is registered with onNextModal, and the handler
// is what answers the dialog. It records the title, the question and each button's text. Then it
// either clicks the button whose text equals the row's answer or presses the row's key.
void tst_ConfirmDialog::onlyTheNamedButtonGoesAhead()
{
    QFETCH(QString, answer);
    // The lambda captures by value, so the recorded texts go through a shared list that the test
    // still holds after ask() returns.
    auto shown = std::make_shared<QStringList>();
    onNextModal([=](QWidget *modal) {
        auto *box = qobject_cast<ConfirmDialog *>(modal);
        QVERIFY(box);
        *shown << box->windowTitle() << box->text();
        for (QAbstractButton *b : box->buttons()) {
            *shown << b->text();
            // The Enter and Escape rows match no button text, so only the key press below answers
            // the dialog for them.
            if (b->text() == answer)
                QTest::mouseClick(b, Qt::LeftButton);
        }
        if (answer == "Enter")
            QTest::keyClick(box, Qt::Key_Return);
        else if (answer == "Escape")
            QTest::keyClick(box, Qt::Key_Escape);
    });
    QWidget parent;
    const bool confirmed = ConfirmDialog::ask(&parent, "Remove the card \"Hall\"?", "Remove");
    QTEST(confirmed, "goesAhead");
    // Every row expects the same texts in this order: the title, the question, then the action
    // button before Cancel.
    QCOMPARE(*shown, (QStringList{"Please confirm", "Remove the card \"Hall\"?", "Remove", "Cancel"}));
}

QTEST_MAIN(tst_ConfirmDialog)
#include "tst_ConfirmDialog.moc"
