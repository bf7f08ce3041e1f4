#include "widgets/CheckBoxWithMenu.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

class tst_CheckBoxWithMenu : public QObject
{
    Q_OBJECT

private slots:
    void offersOneEntryNamedTestUntilRenamed();
    void choosingTheEntryTriggersOnceAndKeepsTheCheckState_data();
    void choosingTheEntryTriggersOnceAndKeepsTheCheckState();
};

void tst_CheckBoxWithMenu::offersOneEntryNamedTestUntilRenamed()
{
    CheckBoxWithMenu box;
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
    box.actions().first()->trigger();
    QCOMPARE(triggered.size(), 1);
    QCOMPARE(clicked.size(), 0);
    QCOMPARE(box.isChecked(), checked);
}

QTEST_MAIN(tst_CheckBoxWithMenu)
#include "tst_CheckBoxWithMenu.moc"
