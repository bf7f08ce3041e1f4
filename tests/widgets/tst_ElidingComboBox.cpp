#include "widgets/ElidingComboBox.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QtTest>

namespace {

const QString ByIdPath = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
const QString ByIdName = QStringLiteral("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
const QString DemoPath = QStringLiteral("/home/operator/.local/share/matrix-controller-demo/matrix-tty");
constexpr int NarrowWidth = 130;
constexpr QChar Ellipsis(0x2026);

// The program's own look for combo boxes: room on the left for the text, on the right for the arrow.
const QString ComboSheet = QStringLiteral("QComboBox { font: 12px; padding: 1px 14px 1px 4px; border: 1px solid gray; }");

// The columns between the first and the last one that hold ink darker than mid grey.
int inkWidth(const QImage &image)
{
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                first = qMin(first, x);
                last = qMax(last, x);
            }
    return last < first ? 0 : last - first + 1;
}

} // namespace

class tst_ElidingComboBox : public QObject
{
    Q_OBJECT

private slots:
    void showsTheStartOfALongName_data();
    void showsTheStartOfALongName();
    void drawsAllOfWhatItShows_data();
    void drawsAllOfWhatItShows();
    void anEditableBoxShowsTheStartWhenLeft();
    void toolTipFollowsTheCurrentText();
    void widthDoesNotFollowTheLongestEntry();
};

void tst_ElidingComboBox::showsTheStartOfALongName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start"); // what the shown text starts with
    QTest::addColumn<QString>("end");   // and ends with
    QTest::newRow("short port") << "/dev/ttyS0" << "/dev/ttyS0" << "/dev/ttyS0";
    QTest::newRow("long path") << DemoPath << "/home/" << QString(Ellipsis);
    // A stable name differs from the next one in its middle and end: both stay, the folders go.
    QTest::newRow("stable name") << ByIdPath << "usb-FT" << "port0";
}

void tst_ElidingComboBox::showsTheStartOfALongName()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    ElidingComboBox box;
    box.setStyleSheet(ComboSheet);
    box.addItem(text);
    box.resize(NarrowWidth, box.sizeHint().height());
    box.ensurePolished();
    const QString shown = box.shownText();
    QCOMPARE(box.currentText(), text);
    QVERIFY2(shown.startsWith(start), qPrintable(shown));
    QVERIFY2(shown.endsWith(end), qPrintable(shown));
    QVERIFY2(box.fontMetrics().horizontalAdvance(shown) <= box.labelRect().width(),
             qPrintable(QStringLiteral("%1 wider than %2 px").arg(shown).arg(box.labelRect().width())));
}

void tst_ElidingComboBox::drawsAllOfWhatItShows_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("short port") << "/dev/ttyS0";
    QTest::newRow("long path") << DemoPath;
    QTest::newRow("stable name") << ByIdPath;
}

// What the box draws is the shown text whole: the style's padding clips none of it.
void tst_ElidingComboBox::drawsAllOfWhatItShows()
{
    QFETCH(QString, text);
    QWidget host;
    host.setStyleSheet(ComboSheet + QStringLiteral(" QWidget { background: white; color: black; }"));
    auto *box = new ElidingComboBox(&host);
    box->addItem(text);
    box->resize(NarrowWidth, box->sizeHint().height());
    host.resize(box->size());
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QRect label = box->labelRect();
    const QImage drawn = box->grab(label).toImage();

    QImage alone(label.size() + QSize(40, 0), QImage::Format_RGB32);
    alone.fill(Qt::white);
    QPainter painter(&alone);
    painter.setFont(box->font());
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(20, 0), label.size()), Qt::AlignLeft | Qt::AlignVCenter, box->shownText());
    painter.end();
    QVERIFY(inkWidth(alone) > 10);
    QCOMPARE(inkWidth(drawn), inkWidth(alone));
}

// Typed or chosen, a long name reads from its start once the operator leaves the field.
void tst_ElidingComboBox::anEditableBoxShowsTheStartWhenLeft()
{
    QWidget host;
    auto *box = new ElidingComboBox(&host);
    auto *other = new QLineEdit(&host);
    other->move(0, 40);
    box->setEditable(true);
    box->addItems({QStringLiteral("/dev/ttyS0"), DemoPath});
    box->resize(NarrowWidth, box->sizeHint().height());
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    other->setFocus();
    const bool blocked = box->blockSignals(true); // as a list filled in one go sets it
    box->setCurrentIndex(1);
    box->blockSignals(blocked);
    QCOMPARE(box->lineEdit()->text(), DemoPath);
    QTRY_COMPARE(box->lineEdit()->cursorPosition(), 0);

    box->lineEdit()->setFocus();
    QTest::keyClick(box->lineEdit(), Qt::Key_End);
    QTest::keyClicks(box->lineEdit(), QStringLiteral("2"));
    QCOMPARE(box->lineEdit()->cursorPosition(), DemoPath.size() + 1); // typing: the cursor stays
    other->setFocus();
    QTRY_VERIFY(!box->lineEdit()->hasFocus());
    QTRY_COMPARE(box->lineEdit()->cursorPosition(), 0);
}

void tst_ElidingComboBox::toolTipFollowsTheCurrentText()
{
    ElidingComboBox box;
    box.addItems({"ttyS0", ByIdPath});
    QCOMPARE(box.toolTip(), QString("ttyS0"));
    box.setCurrentIndex(1);
    QCOMPARE(box.toolTip(), ByIdPath);
    box.clear();
    QCOMPARE(box.toolTip(), QString());
}

void tst_ElidingComboBox::widthDoesNotFollowTheLongestEntry()
{
    ElidingComboBox shortOnly;
    shortOnly.addItem("ttyS0");
    ElidingComboBox withLong;
    withLong.addItems({"ttyS0", ByIdPath});
    QCOMPARE(withLong.sizeHint(), shortOnly.sizeHint());
    QComboBox plain;
    plain.addItems({"ttyS0", ByIdPath});
    QVERIFY(withLong.sizeHint().width() < plain.sizeHint().width());
}

QTEST_MAIN(tst_ElidingComboBox)
#include "tst_ElidingComboBox.moc"
