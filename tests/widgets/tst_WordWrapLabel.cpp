/*
 * Tests a word-wrapping label laid out in a host of 1 px width. The label must report its longest
 * word's advance as longestWordWidth and stay at least that wide. When the text has a space, it
 * must still be narrower than the whole text, so it wraps at that space.
 */
#include "widgets/WordWrapLabel.h"

#include <QHBoxLayout>
#include <QtTest>

class tst_WordWrapLabel : public QObject
{
    Q_OBJECT

private slots:
    void neverNarrowerThanItsLongestWord_data();
    void neverNarrowerThanItsLongestWord();
};

void tst_WordWrapLabel::neverNarrowerThanItsLongestWord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("longestWord");
    QTest::newRow("two English words") << "physical address" << "physical";
    QTest::newRow("longer second word") << "Software address" << "Software";
    QTest::newRow("one Chinese word") << QStringLiteral("物理地址") << QStringLiteral("物理地址");
    QTest::newRow("Chinese words with a space") << QStringLiteral("软件 地址") << QStringLiteral("软件");
}

// Squeezed by its layout, the label keeps room for its longest word, so a line breaks only at a
// space; it still breaks there.
void tst_WordWrapLabel::neverNarrowerThanItsLongestWord()
{
    QFETCH(QString, text);
    QFETCH(QString, longestWord);
    QWidget host;
    auto *label = new WordWrapLabel;
    label->setText(text);
    auto *layout = new QHBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    // A 1 px width squeezes the label down to whatever minimum it claims.
    host.resize(1, 200);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QVERIFY(label->wordWrap());
    const int word = label->fontMetrics().horizontalAdvance(longestWord);
    QCOMPARE(label->longestWordWidth(), word);
    QVERIFY2(label->width() >= word, qPrintable(QString("%1 px for a word of %2 px").arg(label->width()).arg(word)));
    // A text without a space, such as the single four-character Chinese word, cannot break, so
    // only texts with a space must come out narrower than their full advance.
    QVERIFY(label->width() < label->fontMetrics().horizontalAdvance(text) || !text.contains(' '));
}

QTEST_MAIN(tst_WordWrapLabel)
#include "tst_WordWrapLabel.moc"
