#include "widgets/RegularWeightHeaderView.h"

#include <QStandardItemModel>
#include <QtTest>

namespace {

QStandardItemModel *headerModel(const QString &text, const QVariant &font, QObject *parent)
{
    auto *model = new QStandardItemModel(0, 1, parent);
    model->setHeaderData(0, Qt::Horizontal, text);
    if (font.isValid())
        model->setHeaderData(0, Qt::Horizontal, font, Qt::FontRole);
    return model;
}

// The section's width and the header's height, as a table lays them out.
QSize measured(QHeaderView &header, QAbstractItemModel *model)
{
    header.setModel(model);
    return QSize(header.sectionSizeHint(0), header.sizeHint().height());
}

} // namespace

class tst_RegularWeightHeaderView : public QObject
{
    Q_OBJECT

private slots:
    void measuresAsQtDoesInTheSameFont_data();
    void measuresAsQtDoesInTheSameFont();
    void measuresInItsOwnWeight();
    void clickableAndHighlightedAsATableHeader();
};

void tst_RegularWeightHeaderView::measuresAsQtDoesInTheSameFont_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sortIndicator");
    QTest::newRow("Latin") << "Alias of the card" << false;
    QTest::newRow("Chinese") << QStringLiteral("别名") << false;
    QTest::newRow("with a sort indicator") << "Port" << true;
}

// Given a bold section font, Qt's header and this one measure the same face: every other part of
// the size (padding, sort indicator) must come out the same.
void tst_RegularWeightHeaderView::measuresAsQtDoesInTheSameFont()
{
    QFETCH(QString, text);
    QFETCH(bool, sortIndicator);
    QFont bold;
    bold.setPointSize(14);
    bold.setBold(true);
    QHeaderView qt(Qt::Horizontal);
    RegularWeightHeaderView regular(Qt::Horizontal);
    qt.setSortIndicatorShown(sortIndicator);
    regular.setSortIndicatorShown(sortIndicator);
    const QSize expected = measured(qt, headerModel(text, bold, &qt));
    QCOMPARE(measured(regular, headerModel(text, bold, &regular)), expected);
}

// In a regular section font a long Latin text is narrower than in bold, which Qt measures.
void tst_RegularWeightHeaderView::measuresInItsOwnWeight()
{
    const QString text = QStringLiteral("Alias of the card, long enough to widen in bold");
    QFont font;
    font.setPointSize(14);
    QFont bold = font;
    bold.setBold(true);
    if (QFontMetrics(bold).horizontalAdvance(text) <= QFontMetrics(font).horizontalAdvance(text))
        QSKIP("the default face here has no wider bold");
    QHeaderView qt(Qt::Horizontal);
    RegularWeightHeaderView regular(Qt::Horizontal);
    qt.setFont(font);
    regular.setFont(font);
    const int boldWidth = measured(qt, headerModel(text, QVariant(), &qt)).width();
    const int ownWidth = measured(regular, headerModel(text, QVariant(), &regular)).width();
    QVERIFY2(ownWidth < boldWidth, qPrintable(QStringLiteral("%1 against %2").arg(ownWidth).arg(boldWidth)));
}

void tst_RegularWeightHeaderView::clickableAndHighlightedAsATableHeader()
{
    RegularWeightHeaderView header(Qt::Horizontal);
    QVERIFY(header.sectionsClickable());
    QVERIFY(header.highlightSections());
}

QTEST_MAIN(tst_RegularWeightHeaderView)
#include "tst_RegularWeightHeaderView.moc"
