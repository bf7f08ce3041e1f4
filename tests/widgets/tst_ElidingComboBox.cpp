#include "widgets/ElidingComboBox.h"

#include <QtTest>

namespace {

const QString LongPath = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
constexpr int NarrowWidth = 90;

} // namespace

class tst_ElidingComboBox : public QObject
{
    Q_OBJECT

private slots:
    void showsTheEndOfALongText_data();
    void showsTheEndOfALongText();
    void toolTipFollowsTheCurrentText();
    void widthDoesNotFollowTheLongestEntry();
};

void tst_ElidingComboBox::showsTheEndOfALongText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("short port") << "ttyS0" << false;
    QTest::newRow("long device path") << LongPath << true;
}

void tst_ElidingComboBox::showsTheEndOfALongText()
{
    QFETCH(QString, text);
    QFETCH(bool, shortened);
    ElidingComboBox box;
    box.addItem(text);
    box.resize(NarrowWidth, box.sizeHint().height());
    const QString shown = box.shownText();
    QCOMPARE(box.currentText(), text);
    if (!shortened) {
        QCOMPARE(shown, text);
        return;
    }
    QVERIFY2(shown.startsWith(QChar(0x2026)), qPrintable(shown));
    QVERIFY2(text.endsWith(shown.mid(1)), qPrintable(shown)); // the end of the path, where ports differ
    QVERIFY2(shown.size() > 1, qPrintable(shown));
    QStyleOptionComboBox option;
    option.initFrom(&box);
    const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    QVERIFY2(box.fontMetrics().horizontalAdvance(shown) <= field.width(),
             qPrintable(QString("%1 wider than %2 px").arg(shown).arg(field.width())));
}

void tst_ElidingComboBox::toolTipFollowsTheCurrentText()
{
    ElidingComboBox box;
    box.addItems({"ttyS0", LongPath});
    QCOMPARE(box.toolTip(), QString("ttyS0"));
    box.setCurrentIndex(1);
    QCOMPARE(box.toolTip(), LongPath);
    box.clear();
    QCOMPARE(box.toolTip(), QString());
}

void tst_ElidingComboBox::widthDoesNotFollowTheLongestEntry()
{
    ElidingComboBox shortOnly;
    shortOnly.addItem("ttyS0");
    ElidingComboBox withLong;
    withLong.addItems({"ttyS0", LongPath});
    QCOMPARE(withLong.sizeHint(), shortOnly.sizeHint());
    QComboBox plain;
    plain.addItems({"ttyS0", LongPath});
    QVERIFY(withLong.sizeHint().width() < plain.sizeHint().width());
}

QTEST_MAIN(tst_ElidingComboBox)
#include "tst_ElidingComboBox.moc"
