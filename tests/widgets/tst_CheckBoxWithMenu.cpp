/*
 * Tests a check box that carries a single context-menu entry and shortens its label to fit. The
 * entry is named "Test" until setMenuText renames it. Choosing it emits trigger without clicking
 * the box or changing its check state. shownText is checked against the width the style gives the
 * label, while text() keeps the whole string. The size hints are checked to stop growing once a
 * name is longer than a short one.
 */
#include "widgets/CheckBoxWithMenu.h"

#include <QAction>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest>

class tst_CheckBoxWithMenu : public QObject
{
    Q_OBJECT

private slots:
    void offersOneEntryNamedTestUntilRenamed();
    void choosingTheEntryTriggersOnceAndKeepsTheCheckState_data();
    void choosingTheEntryTriggersOnceAndKeepsTheCheckState();
    void longTextIsShortenedToItsRoom_data();
    void longTextIsShortenedToItsRoom();
    void longTextAsksForNoMoreRoom();
};

void tst_CheckBoxWithMenu::offersOneEntryNamedTestUntilRenamed()
{
    CheckBoxWithMenu box;
    // The entry shows up as the box's context menu only under this policy, so the single action
    // below is what a right-click offers.
    QCOMPARE(box.contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(box.actions().size(), 1);
    QCOMPARE(box.actions().first()->text(), QString("Test"));
    box.setMenuText("Rename");
    QCOMPARE(box.actions().first()->text(), QString("Rename"));
}

void tst_CheckBoxWithMenu::choosingTheEntryTriggersOnceAndKeepsTheCheckState_data()
{
    QTest::addColumn<bool>("checked");
    QTest::newRow("unchecked") << false;
    QTest::newRow("checked") << true;
}

void tst_CheckBoxWithMenu::choosingTheEntryTriggersOnceAndKeepsTheCheckState()
{
    QFETCH(bool, checked);
    CheckBoxWithMenu box;
    box.setChecked(checked);
    QSignalSpy triggered(&box, &CheckBoxWithMenu::trigger);
    QSignalSpy clicked(&box, &QCheckBox::clicked);
    // Triggering the action directly stands for choosing the menu entry; clicked staying at zero
    // shows the entry never goes through the button's own click, which would also toggle the check
    // state.
    box.actions().first()->trigger();
    QCOMPARE(triggered.size(), 1);
    QCOMPARE(clicked.size(), 0);
    QCOMPARE(box.isChecked(), checked);
}

void tst_CheckBoxWithMenu::longTextIsShortenedToItsRoom_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("fits") << "Input1" << 200 << false;
    QTest::newRow("long name in a narrow box") << "Camera at the back of the hall, left side" << 120 << true;
    QTest::newRow("Chinese name") << QStringLiteral("大厅后方左侧的摄像机和投影仪") << 100 << true;
}

void tst_CheckBoxWithMenu::longTextIsShortenedToItsRoom()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, shortened);
    CheckBoxWithMenu box;
    box.setText(text);
    // The height comes from sizeHint so that only the width in the test row limits the text.
    box.resize(width, box.sizeHint().height());
    const QString shown = box.shownText();
    QCOMPARE(box.text(), text); // the text itself is kept whole
    if (!shortened) {
        QCOMPARE(shown, text);
        return;
    }
    // U+2026 is the single-character ellipsis that marks a shortened label.
    QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
    // chopped(1) drops that ellipsis, and what remains must be a prefix of the full text, so
    // shortening keeps the start of the name.
    QVERIFY2(text.startsWith(shown.chopped(1)), qPrintable(shown));
    QStyleOptionButton option;
    option.initFrom(&box);
    // initFrom copies the box's current rect, so the contents rect reflects the width set above,
    // minus the indicator and its spacing.
    const QRect room = box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box);
    QVERIFY2(box.fontMetrics().horizontalAdvance(shown) <= room.width(),
             qPrintable(QString("%1 wider than %2 px").arg(shown).arg(room.width())));
}

// A long name does not widen the grid its box sits in: beyond a short name's width its length
// no longer counts, while a short text asks for what a plain check box asks for.
void tst_CheckBoxWithMenu::longTextAsksForNoMoreRoom()
{
    CheckBoxWithMenu longBox;
    longBox.setText("Camera at the back of the hall, left side");
    CheckBoxWithMenu longerBox;
    longerBox.setText(longBox.text() + longBox.text());
    // Doubling an already long name leaves both hints unchanged, so past some width the length of
    // the text no longer counts.
    QCOMPARE(longerBox.sizeHint(), longBox.sizeHint());
    QCOMPARE(longerBox.minimumSizeHint(), longBox.minimumSizeHint());
    QCheckBox plainLong(longBox.text());
    // A plain QCheckBox asks for the whole long text, so it must come out wider than the shortened
    // box.
    QVERIFY(longBox.sizeHint().width() < plainLong.sizeHint().width());

    // Up to 16 characters the box asks for the whole name.
    for (const char *text : {"Output16", "Matrix Output 16", "Projector Lobby2"}) {
        CheckBoxWithMenu shortBox;
        shortBox.setText(text);
        QCheckBox plainShort(shortBox.text());
        // Two of the names are exactly 16 characters long and "Output16" is 8, so each is within
        // the limit and must be asked for in full, as a plain check box does.
        QCOMPARE(shortBox.sizeHint(), plainShort.sizeHint());
    }
}

QTEST_MAIN(tst_CheckBoxWithMenu)
#include "tst_CheckBoxWithMenu.moc"
