/*
 * Tests the four-field IP address editor. setText must accept only complete dotted addresses, and
 * text() must join the four field texts with full stops. Keys typed where the focus is must move
 * the focus from field to field. A field that is emptied and then left must get its number back,
 * and the fields' style sheets must follow the editor gaining and losing focus. Each case gets a
 * new host window from init that holds the editor and a line edit outside it, with the focus
 * outside; cleanup deletes the host and all it holds. Spies on textchanged and textedited check
 * that the last signal carries the editor's whole text.
 */
#include "widgets/CIPEdit.h"
#include "widgets/CIpPartEdit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The hover sheet a field gets when the editor is built, and the frames it gets while the editor
// has focus and after it lost it. Field 1 has no right border, field 4 no left, 2 and 3 neither.
const char *const Sides[] = {"border-right:none;", "border-left:none; border-right:none;",
                             "border-left:none; border-right:none;", "border-left:none;"};

// Sheet each field holds while the focus is inside the editor: the plain rule keeps a full grey
// border, and the open sides from Sides are only in the focusIn rule; part must be 0 to 3.
QString focusedSheet(int part)
{
    return QString("QLineEdit{border:1px solid #B0B0B0;}QLineEdit[focusIn = true]{border:1px solid #668dda; %1}")
        .arg(Sides[part]);
}

// Sheet after the focus has left the editor: the open sides are in both rules.
QString unfocusedSheet(int part)
{
    return QString("QLineEdit{border:1px solid #B0B0B0;%1}QLineEdit[focusIn = true]{border:1px solid #668dda; %1}")
        .arg(Sides[part]);
}

// Sheet set when the editor is built, with a hover rule that leaves the same sides open.
QString builtSheet(int part)
{
    return QString("QLineEdit{%1} QLineEdit:hover{border:1px solid #b0b0b0; %1}").arg(Sides[part]);
}

// Keys go where the focus is, as they do for a person typing.
void type(const QString &keys)
{
    // The focus widget is looked up again for every key, so after a field moves the focus on, the
    // next key lands in the next field. "\b" and "\t" become Backspace and Tab, and every other
    // character is sent as its Latin-1 key.
    for (const QChar c : keys) {
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        if (c == '\b')
            QTest::keyClick(target, Qt::Key_Backspace);
        else if (c == '\t')
            QTest::keyClick(target, Qt::Key_Tab);
        else
            QTest::keyClick(target, c.toLatin1());
    }
}

} // namespace

class tst_CIPEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void setTextTakesOnlyCompleteAddresses_data();
    void setTextTakesOnlyCompleteAddresses();
    void anEmptyNumberStaysEmptyInTheText();
    void typing_data();
    void typing();
    void typedAddress_data();
    void typedAddress();
    void aNumberLeftEmptyComesBack();
    void focusFramesAllFourFields();

private:
    // The cases index these 0 to 3 as the first to fourth number of the address.
    QList<CIpPartEdit *> fields() const { return edit->findChildren<CIpPartEdit *>(); }
    QStringList fieldTexts() const;
    // Owns the editor and the outside line edit, so deleting it in cleanup deletes all three.
    QWidget *host = nullptr;
    CIPEdit *edit = nullptr;
    QLineEdit *outside = nullptr;
};

void tst_CIPEdit::init()
{
    host = new QWidget;
    edit = new CIPEdit(host);
    outside = new QLineEdit(host);
    outside->move(0, 40);
    // The window is shown and made active so that focus changes and key clicks take effect.
    host->show();
    QApplication::setActiveWindow(host);
    QVERIFY(QTest::qWaitForWindowActive(host));
    QCOMPARE(fields().size(), 4);
    outside->setFocus(); // each case brings the focus into the editor itself
}

void tst_CIPEdit::cleanup()
{
    delete host;
}

QStringList tst_CIPEdit::fieldTexts() const
{
    QStringList texts;
    for (CIpPartEdit *f : fields())
        texts << f->text();
    return texts;
}

void tst_CIPEdit::setTextTakesOnlyCompleteAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("numbers");
    // An incomplete, out-of-range, overlong, non-numeric or empty address leaves all four fields
    // empty.
    const QStringList empty = {"", "", "", ""};
    QTest::newRow("address") << "192.168.1.168" << QStringList{"192", "168", "1", "168"};
    QTest::newRow("zeros and 255") << "0.0.0.255" << QStringList{"0", "0", "0", "255"};
    QTest::newRow("three numbers") << "192.168.1" << empty;
    QTest::newRow("number above 255") << "300.1.1.1" << empty;
    QTest::newRow("five numbers") << "1.2.3.4.5" << empty;
    QTest::newRow("letters") << "a.b.c.d" << empty;
    QTest::newRow("empty") << "" << empty;
}

void tst_CIPEdit::setTextTakesOnlyCompleteAddresses()
{
    QFETCH(QString, address);
    QFETCH(QStringList, numbers);
    // Starting from an address unlike any row's makes all four fields change in every row, the
    // empty rows included, so four textchanged signals are expected each time.
    edit->setText("10.20.30.40");
    QSignalSpy changed(edit, SIGNAL(textchanged(QString)));
    edit->setText(address);
    QCOMPARE(fieldTexts(), numbers);
    QCOMPARE(edit->text(), numbers.join('.'));
    // One signal for each field that changed, the last one with the whole new text.
    QCOMPARE(changed.size(), 4);
    QCOMPARE(changed.last().at(0).toString(), edit->text());
}

void tst_CIPEdit::anEmptyNumberStaysEmptyInTheText()
{
    // A new editor holds four empty fields, which the text joins into three full stops.
    QCOMPARE(edit->text(), QString("..."));
    edit->setText("192.168.1.168");
    fields().at(3)->clear();
    // An emptied last field still leaves its full stop in the text.
    QCOMPARE(edit->text(), QString("192.168.1."));
}

void tst_CIPEdit::typing_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("focusAfter");
    QTest::addColumn<QString>("text");
    // Three digits, or two that cannot take a third (above 25), move on; 25 or less waits.
    QTest::newRow("three digits") << 0 << "192" << 1 << "192.2.3.4";
    QTest::newRow("26 moves") << 0 << "26" << 1 << "26.2.3.4";
    QTest::newRow("25 waits") << 0 << "25" << 0 << "25.2.3.4";
    QTest::newRow("25 then 5") << 0 << "255" << 1 << "255.2.3.4";
    QTest::newRow("one digit waits") << 0 << "7" << 0 << "7.2.3.4";
    // The 6 is refused, since 256 is above 255: the field keeps 25 and the focus stays.
    QTest::newRow("256 is impossible") << 0 << "256" << 0 << "25.2.3.4";
    // A full stop moves the focus without changing any number.
    QTest::newRow("full stop moves") << 1 << "." << 2 << "1.2.3.4";
    // The field reached by the full stop has its number selected, so 9 replaces the 3.
    QTest::newRow("full stop, then overwrite") << 1 << ".9" << 2 << "1.2.9.4";
    QTest::newRow("full stop in the last field") << 3 << "." << 3 << "1.2.3.4";
    QTest::newRow("last field never moves") << 3 << "200" << 3 << "1.2.3.200";
    // 10 can still take a third digit, as in 100, so the focus stays.
    QTest::newRow("10 waits") << 0 << "10" << 0 << "10.2.3.4";
    QTest::newRow("across the fields") << 0 << "10.20.30.40" << 3 << "10.20.30.40";
}

void tst_CIPEdit::typing()
{
    QFETCH(int, start);
    QFETCH(QString, keys);
    edit->setText("1.2.3.4");
    QSignalSpy edited(edit, SIGNAL(textedited(QString)));
    fields().at(start)->setFocus(Qt::TabFocusReason); // selects the number, so typing replaces it
    type(keys);
    // The focus widget's place among the fields must equal focusAfter; it is -1 if the focus has
    // left the fields.
    QTEST(fields().indexOf(static_cast<CIpPartEdit *>(QApplication::focusWidget())), "focusAfter");
    QTEST(edit->text(), "text");
    // A lone full stop edits no number, so the spy may be empty and last() is not called.
    if (keys != ".")
        QCOMPARE(edited.last().at(0).toString(), edit->text());
}

// Whole addresses typed key by key, as a person types them, from the first field; "\b" is
// Backspace. The editor holds what was typed, whatever it showed before.
void tst_CIPEdit::typedAddress_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    const QString empty;
    QTest::newRow("zeros between full stops") << empty << "127.0.0.2" << "127.0.0.2";
    // After a three-digit number moves the focus on by itself, the full stop that follows is taken
    // up and does not skip a field.
    QTest::newRow("full stop after a complete number") << empty << "192.168.1.1" << "192.168.1.1";
    QTest::newRow("two-digit numbers") << empty << "10.20.30.40" << "10.20.30.40";
    QTest::newRow("every number complete") << empty << "255.255.255.0" << "255.255.255.0";
    // Each three-digit number moves the focus on, so no full stop is needed: 192, 168, 100 and 200
    // fill the four fields.
    QTest::newRow("numbers that move on by themselves") << empty << "192168100200" << "192.168.100.200";
    QTest::newRow("leading zeros never stick") << empty << "010.001.000.02" << "10.1.0.2";
    QTest::newRow("a zero, then a digit") << empty << "0.05.2.07" << "0.5.2.7";
    QTest::newRow("over a shown address") << "192.168.1.168" << "10.0.0.2" << "10.0.0.2";
    QTest::newRow("over a shown address, complete numbers") << "10.0.0.1" << "172.16.254.1" << "172.16.254.1";
    QTest::newRow("backspace across a field") << empty << "192.168\b\b\b\b2.1.1.1" << "192.1.1.1";
    // "10" waits in field 1, "." moves on, "2" is deleted, and the second Backspace goes back into
    // field 1 and deletes its 0; the 5 then makes 15.
    QTest::newRow("backspace into the number before") << empty << "10.2\b\b5.7.8.9" << "15.7.8.9";
    QTest::newRow("backspace in the first field stays") << empty << "1\b\b\b8.8.4.4" << "8.8.4.4";
    // A full stop typed into an empty field, not just after an auto move, moves on and leaves that
    // number empty.
    QTest::newRow("two full stops skip a number on purpose") << empty << "1..3.4" << "1..3.4";
}

void tst_CIPEdit::typedAddress()
{
    QFETCH(QString, before);
    QFETCH(QString, keys);
    edit->setText(before);
    QSignalSpy edited(edit, SIGNAL(textedited(QString)));
    fields().at(0)->setFocus(Qt::TabFocusReason); // selects the number, so typing replaces it
    type(keys);
    QTEST(edit->text(), "text");
    // At least one textedited signal must come, whatever the keys, and its last one carries the
    // final text.
    QVERIFY(!edited.isEmpty());
    QCOMPARE(edited.last().at(0).toString(), edit->text());
}

void tst_CIPEdit::aNumberLeftEmptyComesBack()
{
    edit->setText("10.20.30.40");
    fields().at(2)->setFocus(Qt::TabFocusReason);
    // Tab focus selects the number, so one Backspace empties the field.
    type("\b");
    QCOMPARE(edit->text(), QString("10.20..40"));
    // Leaving the emptied field brings back the 30 it held before.
    type("\t");
    QCOMPARE(QApplication::focusWidget(), fields().at(3));
    QCOMPARE(edit->text(), QString("10.20.30.40"));

    // A new number stays.
    fields().at(2)->setFocus(Qt::TabFocusReason);
    type("7\t");
    QCOMPARE(edit->text(), QString("10.20.7.40"));
}

void tst_CIPEdit::focusFramesAllFourFields()
{
    // A separate editor that never had focus shows the sheets set when it is built.
    const CIPEdit fresh;
    const QList<CIpPartEdit *> freshFields = fresh.findChildren<CIpPartEdit *>();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(freshFields.at(i)->styleSheet(), builtSheet(i));

    // Focus on any one field sets focusIn on all four fields and gives each the focused sheet.
    fields().at(1)->setFocus();
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(fields().at(i)->property("focusIn").toBool(), true);
        QCOMPARE(fields().at(i)->styleSheet(), focusedSheet(i));
    }
    // Moving between the fields keeps the frame blue.
    fields().at(3)->setFocus();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(fields().at(i)->property("focusIn").toBool(), true);

    // Focus leaving for the outside line edit clears focusIn on every field and puts the open
    // sides into the plain rule too.
    outside->setFocus();
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(fields().at(i)->property("focusIn").toBool(), false);
        QCOMPARE(fields().at(i)->styleSheet(), unfocusedSheet(i));
    }
}

// QTEST_MAIN creates the QApplication the widgets need.
QTEST_MAIN(tst_CIPEdit)
#include "tst_CIPEdit.moc"
