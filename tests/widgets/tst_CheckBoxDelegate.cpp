/*
 * Tests a delegate that paints a centred check box in column 0 from the cell's display value and
 * toggles it on a left click inside the box or on Space, while column 1 is painted and edited by
 * the base delegate's rules. A proxy style, installed once for the application, records each check
 * box it is asked to draw so the paint cases can count and inspect the boxes. Each case builds a 2
 * by 2 model and a table view with cell 0,0 set to false and deletes both in cleanup.
 */
#include "widgets/CheckBoxDelegate.h"

#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

// Remembers the check boxes that the application style is asked to draw.
class RecordingStyle : public QProxyStyle
{
public:
    // State flags and rectangle of one check box draw.
    struct Box
    {
        QStyle::State state;
        QRect rect;
    };
    QList<Box> boxes;

    // Records only check box draws, then forwards every element so drawing still happens; the
    // const_cast is needed because drawControl is const.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_CheckBox)
            const_cast<RecordingStyle *>(this)->boxes.append({option->state, option->rect});
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// Valid only after initTestCase has installed a RecordingStyle, since the cast is not checked.
RecordingStyle *recorder()
{
    return static_cast<RecordingStyle *>(QApplication::style());
}

} // namespace

class tst_CheckBoxDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void paintsACentredBoxFromTheDisplayValue_data();
    void paintsACentredBoxFromTheDisplayValue();
    void otherColumnsPaintAsUsual();
    void leftClickInsideTheBoxToggles();
    void clicksThatDoNotToggle_data();
    void clicksThatDoNotToggle();
    void spaceTogglesTheCurrentCell();
    void otherColumnsEditAsUsual();

private:
    QModelIndex check() const { return model->index(0, 0); }
    QPoint boxCentre() const { return view->visualRect(check()).center(); }
    QStandardItemModel *model = nullptr;
    QTableView *view = nullptr;
};

void tst_CheckBoxDelegate::initTestCase()
{
    // The application takes ownership of the style.
    QApplication::setStyle(new RecordingStyle);
}

void tst_CheckBoxDelegate::init()
{
    model = new QStandardItemModel(2, 2);
    view = new QTableView;
    view->setModel(model);
    view->setItemDelegate(new CheckBoxDelegate(view));
    // With no edit triggers no editor opens, so any change to the model comes from the delegate's
    // own handling of the click or key.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // 100 by 40 cells leave room beside the centred box for the beside-the-box click.
    view->setColumnWidth(0, 100);
    view->setColumnWidth(1, 100);
    view->verticalHeader()->setDefaultSectionSize(40);
    view->resize(300, 200);
    view->show();
    QApplication::setActiveWindow(view);
    QVERIFY(QTest::qWaitForWindowActive(view));
    // Every toggle case starts from false.
    model->setData(check(), false);
}

void tst_CheckBoxDelegate::cleanup()
{
    delete view;
    delete model;
}

void tst_CheckBoxDelegate::paintsACentredBoxFromTheDisplayValue_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("on");
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
    // Text and numbers count too: "true" and 7 tick the box, "false", 0 and no value leave it
    // clear.
    QTest::newRow("text true") << QVariant("true") << true;
    QTest::newRow("text false") << QVariant("false") << false;
    QTest::newRow("non-zero") << QVariant(7) << true;
    QTest::newRow("zero") << QVariant(0) << false;
    QTest::newRow("no value") << QVariant() << false;
}

void tst_CheckBoxDelegate::paintsACentredBoxFromTheDisplayValue()
{
    QFETCH(QVariant, value);
    QFETCH(bool, on);
    model->setData(check(), value);
    QStyleOptionViewItem option;
    // A cell away from the origin shows that the box is centred in the cell, not in the image.
    option.rect = QRect(10, 20, 100, 40);
    QImage image(200, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    // Clearing first drops boxes drawn by the view's own painting, so only this paint call is
    // counted.
    recorder()->boxes.clear();
    view->itemDelegate()->paint(&painter, option, check());

    QCOMPARE(recorder()->boxes.size(), 1);
    const RecordingStyle::Box box = recorder()->boxes.first();
    QCOMPARE(bool(box.state & QStyle::State_On), on);
    QCOMPARE(bool(box.state & QStyle::State_Off), !on);
    QVERIFY(box.state & QStyle::State_Enabled);
    QVERIFY(option.rect.contains(box.rect));
    QVERIFY(box.rect.width() < option.rect.width());
    // For QRect(10, 20, 100, 40) the centre is (59, 39), so the box's centre must lie within one
    // pixel of it.
    QVERIFY(qAbs(box.rect.center().x() - option.rect.center().x()) <= 1);
    QVERIFY(qAbs(box.rect.center().y() - option.rect.center().y()) <= 1);
}

void tst_CheckBoxDelegate::otherColumnsPaintAsUsual()
{
    model->setData(model->index(0, 1), true);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 100, 40);
    QImage image(100, 40, QImage::Format_ARGB32);
    QPainter painter(&image);
    recorder()->boxes.clear();
    // Column 1 holds true but must draw no box.
    view->itemDelegate()->paint(&painter, option, model->index(0, 1));
    QVERIFY(recorder()->boxes.isEmpty());
}

void tst_CheckBoxDelegate::leftClickInsideTheBoxToggles()
{
    // The box is centred in the cell, so the cell centre lies inside it; a second click turns it
    // back to false.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, boxCentre());
    QCOMPARE(model->data(check()), QVariant(true));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, boxCentre());
    QCOMPARE(model->data(check()), QVariant(false));
}

void tst_CheckBoxDelegate::clicksThatDoNotToggle_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("besideTheBox");
    QTest::newRow("left click beside the box") << int(Qt::LeftButton) << true;
    QTest::newRow("right click on the box") << int(Qt::RightButton) << false;
    QTest::newRow("middle click on the box") << int(Qt::MiddleButton) << false;
}

void tst_CheckBoxDelegate::clicksThatDoNotToggle()
{
    QFETCH(int, button);
    QFETCH(bool, besideTheBox);
    const QRect cell = view->visualRect(check());
    // Three pixels in from the cell's left edge is outside the box, which is narrower than the
    // cell and centred.
    const QPoint at = besideTheBox ? QPoint(cell.left() + 3, cell.center().y()) : boxCentre();
    QTest::mouseClick(view->viewport(), Qt::MouseButton(button), {}, at);
    QCOMPARE(model->data(check()), QVariant(false));
}

void tst_CheckBoxDelegate::spaceTogglesTheCurrentCell()
{
    view->setCurrentIndex(check());
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(model->data(check()), QVariant(true));
    // Other keys leave the value alone.
    QTest::keyClick(view, Qt::Key_A);
    QCOMPARE(model->data(check()), QVariant(true));
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(model->data(check()), QVariant(false));
}

// A checkable item of another column toggles through the base delegate's own rules.
void tst_CheckBoxDelegate::otherColumnsEditAsUsual()
{
    // The model was built with a row and column count only, so the item may not exist yet.
    QStandardItem *item = model->item(0, 1);
    if (!item) {
        item = new QStandardItem;
        model->setItem(0, 1, item);
    }
    item->setCheckable(true);
    item->setCheckState(Qt::Unchecked);
    item->setText("x");
    const QRect cell = view->visualRect(item->index());
    // The base delegate's indicator sits at the left of the cell, not in the middle.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(item->checkState(), Qt::Unchecked);
    QCOMPARE(item->text(), QString("x"));
    view->setCurrentIndex(item->index());
    // Space on the current cell toggles the check state through the base delegate and leaves the
    // text as it was.
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(item->checkState(), Qt::Checked);
    QCOMPARE(item->text(), QString("x"));
}

// QTEST_MAIN creates the QApplication whose style initTestCase replaces.
QTEST_MAIN(tst_CheckBoxDelegate)
#include "tst_CheckBoxDelegate.moc"
