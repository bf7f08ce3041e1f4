/*
 * Tests the alias dialog across its kinds: each kind picks a window title and a prefix for the
 * default field, setIndex appends the index to that prefix, and value() returns the new field's
 * text or, when that is empty, the default field's text. The modal tests hand a callback to
 * onNextModal, which acts on the dialog that exec has just shown, types into the new field and
 * presses a button found by its text. The dialog keeps its fields after exec returns, so value()
 * can still be read once it has closed.
 */
#include "ModalDialog.h"
#include "panels/CAliasSetting.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Both lookups depend on the order findChildren returns the line edits: the default field comes
// first and the new field second.
QLineEdit *defaultField(CAliasSetting &d) { return d.findChildren<QLineEdit *>().at(0); }
QLineEdit *newField(CAliasSetting &d) { return d.findChildren<QLineEdit *>().at(1); }

// Returns the first push button whose text matches exactly, or null, so that callers can QVERIFY
// the result before clicking it.
QPushButton *button(QWidget *dialog, const QString &text)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

QStringList labelTexts(CAliasSetting &d)
{
    QStringList texts;
    for (QLabel *l : d.findChildren<QLabel *>()) {
        if (!l->text().isEmpty()) // the reason line stays empty until an entry is refused
            texts << l->text();
    }
    return texts;
}

} // namespace

class tst_CAliasSetting : public QObject
{
    Q_OBJECT

private slots:
    void kindsGiveTitleAndDefaultText_data();
    void kindsGiveTitleAndDefaultText();
    void unknownKindKeepsThePreviousTexts();
    void valueFallsBackToTheDefaultField();
    void okAcceptsAndCancelRejects_data();
    void okAcceptsAndCancelRejects();
    void languageChangeKeepsTheLabels();
};

void tst_CAliasSetting::kindsGiveTitleAndDefaultText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("defaultText");
    // Each row is checked with index 3, so the expected default text is the kind's prefix, a space
    // and 3; the IP card kind uses the prefix "IP", not its title.
    QTest::newRow("scene") << int(Scene) << "Scene Alias" << "Scene 3";
    QTest::newRow("matrix in") << int(MatrixIn) << "Matrix In Alias" << "Matrix In 3";
    QTest::newRow("matrix out") << int(MatrixOut) << "Matrix Out Alias" << "Matrix Out 3";
    QTest::newRow("matrix id") << int(MatrixId) << "Matrix ID Setting" << "Matrix ID 3";
    QTest::newRow("ip card") << int(IpCard) << "IP Card Alias" << "IP 3";
}

void tst_CAliasSetting::kindsGiveTitleAndDefaultText()
{
    QFETCH(int, kind);
    CAliasSetting built(kind);
    QTEST(built.windowTitle(), "title");
    built.setIndex(3);
    QTEST(defaultField(built)->text(), "defaultText");
    QVERIFY(!defaultField(built)->isEnabled());
    QCOMPARE(defaultField(built)->alignment(), Qt::AlignCenter);

    // A dialog re-targeted to the kind shows its title at once.
    CAliasSetting retargeted(kind == MatrixIn ? MatrixOut : MatrixIn);
    // The dialog starts as MatrixOut when the row is MatrixIn and as MatrixIn otherwise, so
    // setAliasKind always switches to a different kind.
    retargeted.setAliasKind(kind);
    QTEST(retargeted.windowTitle(), "title");
    retargeted.setIndex(3);
    QTEST(defaultField(retargeted)->text(), "defaultText");
}

void tst_CAliasSetting::unknownKindKeepsThePreviousTexts()
{
    // Kind 9 matches no known kind, so the title stays empty and the prefix is empty; index 1 then
    // reads " 1", with the space still there.
    CAliasSetting unknown(9);
    QCOMPARE(unknown.windowTitle(), QString());
    unknown.setIndex(1);
    QCOMPARE(defaultField(unknown)->text(), QString(" 1"));

    CAliasSetting d(MatrixOut);
    // An unknown kind passed to setAliasKind keeps the previous title and prefix, so index 4 still
    // reads "Matrix Out 4".
    d.setAliasKind(7);
    QCOMPARE(d.windowTitle(), QString("Matrix Out Alias"));
    d.setIndex(4);
    QCOMPARE(defaultField(d)->text(), QString("Matrix Out 4"));
}

void tst_CAliasSetting::valueFallsBackToTheDefaultField()
{
    CAliasSetting d(IpCard);
    // setDefaultText sets the fallback directly, and value() uses it only after the new text is
    // cleared.
    d.setDefaultText("192.168.1.168");
    d.setNewText("Lobby");
    QCOMPARE(d.value(), QString("Lobby"));
    d.setNewText(QString());
    QCOMPARE(d.value(), QString("192.168.1.168"));

    // The kind switch followed by setIndex regenerates the default text and replaces the address
    // set earlier; typed keys count as new text just as setNewText does.
    d.setAliasKind(MatrixIn);
    d.setIndex(0);
    QTest::keyClicks(newField(d), "abc");
    QCOMPARE(d.value(), QString("abc"));
    newField(d)->clear();
    QCOMPARE(d.value(), QString("Matrix In 0"));
}

void tst_CAliasSetting::okAcceptsAndCancelRejects_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("result");
    QTest::newRow("ok") << "OK" << int(QDialog::Accepted);
    QTest::newRow("cancel") << "Cancel" << int(QDialog::Rejected);
}

void tst_CAliasSetting::okAcceptsAndCancelRejects()
{
    QFETCH(QString, press);
    CAliasSetting d(MatrixId);
    d.setIndex(1);
    d.setNewText("1");
    bool pressed = false;
    // The callback checks that the shown modal is d itself, replaces the starting "1" with "12",
    // and presses the row's button; pressed proves the callback ran before exec returned.
    onNextModal([&](QWidget *modal) {
        QCOMPARE(modal, &d);
        QLineEdit *edit = newField(d);
        edit->clear();
        QTest::keyClicks(edit, "12");
        QPushButton *b = button(modal, press);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        pressed = true;
    });
    QTEST(d.exec(), "result");
    QVERIFY(pressed);
    QCOMPARE(d.value(), QString("12")); // the dialog keeps its fields between uses
}

void tst_CAliasSetting::languageChangeKeepsTheLabels()
{
    CAliasSetting d(MatrixIn);
    // labelTexts skips empty labels, so only the two captions are compared.
    const QStringList labels = {"Default", "New"};
    QCOMPARE(labelTexts(d), labels);
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&d, &change);
    QCOMPARE(labelTexts(d), labels); // the same texts from construction and from a language change
}

QTEST_MAIN(tst_CAliasSetting)
#include "tst_CAliasSetting.moc"
