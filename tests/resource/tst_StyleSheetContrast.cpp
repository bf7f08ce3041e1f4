/*
 * Checks the style sheet ApplicationLook installs on the application against WCAG 2 AA contrast,
 * using the StyleSheetColours checker. The early cases test the checker itself: its ratio against
 * reference figures and, on small sheets, the text and background pairs it finds through rule
 * inheritance. everyTextReachesTheContrast then holds every text pair of the installed sheet to
 * 4.5:1, and keyboardFocusIsVisible holds each listed widget's focus border to 3:1 against what
 * the control shows unfocused. Each case builds its own checker from qApp's sheet, which
 * initTestCase must install first.
 */
#include "StyleSheetColours.h"
#include "app/ApplicationLook.h"

#include <QApplication>
#include <QtTest>

namespace {

// WCAG 2 AA: normal text needs 4.5:1, a focus indicator 3:1 against what it replaces.
constexpr double TextContrast = 4.5;
constexpr double FocusContrast = 3.0;

// What a widget without a background of its own is drawn on.
const QStringList Surfaces = {"QMainWindow#mainWindow", "#spliceWidget", "#switchWidget",
                              "#connectWidget",         "#debugWidget",  "QDialog"};

// Property names as the checker looks them up; background and border-color also find
// background-color and the border shorthand.
const QString Color = QStringLiteral("color");
const QString Background = QStringLiteral("background");
const QString BorderColor = QStringLiteral("border-color");

QString shippedSheet()
{
    // The sheet as the application holds it after ApplicationLook::install; empty before
    // initTestCase runs.
    return qApp->styleSheet();
}

} // namespace

class tst_StyleSheetContrast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void contrastRatio_data();
    void contrastRatio();
    void pairsFollowInheritance_data();
    void pairsFollowInheritance();
    void everyTextReachesTheContrast();
    void keyboardFocusIsVisible_data();
    void keyboardFocusIsVisible();
};

void tst_StyleSheetContrast::initTestCase()
{
    ApplicationLook::install(*qApp);
    QVERIFY(!shippedSheet().isEmpty());
    // Each surface must resolve a background, or a text lying on it would be paired with an
    // invalid colour.
    for (const QString &surface : Surfaces)
        QVERIFY2(StyleSheetColours(shippedSheet()).resolved(surface, Background).isValid(), qPrintable(surface));
}

void tst_StyleSheetContrast::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    // Reference figures of the WCAG formula.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("one colour") << QColor(52, 147, 255) << QColor(52, 147, 255) << 1.0;
    QTest::newRow("white on a light blue") << QColor(Qt::white) << QColor(52, 147, 255) << 3.10;
    QTest::newRow("order does not matter") << QColor(52, 147, 255) << QColor(Qt::white) << 3.10;
    QTest::newRow("dark grey on white") << QColor(51, 51, 51) << QColor(Qt::white) << 12.63;
    QTest::newRow("mid grey on white") << QColor(118, 118, 118) << QColor(Qt::white) << 4.54;
}

void tst_StyleSheetContrast::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    // Compared to two decimals: 3.10 accepts any ratio that rounds to 310 hundredths.
    QCOMPARE(qRound(StyleSheetColours::contrast(a, b) * 100), qRound(ratio * 100));
}

void tst_StyleSheetContrast::pairsFollowInheritance_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");

    // QPushButton sets both colours; hover sets only a background and disabled only a text, so
    // each takes the other from QPushButton.
    const QString button = "QPushButton { color: white; background: rgb(0, 0, 0); }\n"
                           "QPushButton:hover { background: rgb(52, 147, 255); }\n"
                           "QPushButton:disabled { color: #505050; }\n";
    QTest::newRow("own colours") << button << "QPushButton" << "text" << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("text from the general rule")
        << button << "QPushButton:hover" << "text" << QColor(Qt::white) << QColor(52, 147, 255);
    QTest::newRow("background from the general rule")
        << button << "QPushButton:disabled" << "text" << QColor(0x50, 0x50, 0x50) << QColor(Qt::black);
    // The comment holds a rule of its own, which must not be read; QMenu::item clears the
    // background with transparent, so the selected item falls through to QMenu's rgb(9, 9, 9).
    const QString menu = "/* a comment { color: red } */ QMenu { color: rgb(1, 2, 3); background: rgb(9, 9, 9); }\n"
                         "QMenu::item { background: transparent; }\n"
                         "QMenu::item:selected { color: white; }\n";
    QTest::newRow("transparent looks further")
        << menu << "QMenu::item:selected" << "text" << QColor(Qt::white) << QColor(9, 9, 9);
    // Neither selector's chain sets a background, transparent counting as none, so the QCheckBox
    // text lies on the QDialog surface, whose background-color stands in for background.
    const QString label = "QLabel, QCheckBox { color: rgb(200, 200, 200); background: transparent; }\n"
                          "QDialog { background-color: rgb(10, 20, 30); }\n";
    QTest::newRow("a surface under a transparent text")
        << label << "QCheckBox" << "text" << QColor(200, 200, 200) << QColor(10, 20, 30);
    const QString edit = "QLineEdit { color: black; background: white; selection-color: white;"
                         " selection-background-color: rgb(52, 147, 255); }\n";
    QTest::newRow("selection") << edit << "QLineEdit" << "selected text" << QColor(Qt::white)
                               << QColor(52, 147, 255);
}

// The checker itself: every pair it should see, with the colours a widget would really get.
void tst_StyleSheetContrast::pairsFollowInheritance()
{
    QFETCH(QString, sheet);
    QFETCH(QString, selector);
    QFETCH(QString, what);
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    // QDialog is the only surface here, so a text without a background yields exactly one pair.
    const QList<ColourPair> pairs = StyleSheetColours(sheet).pairs({"QDialog"});
    QStringList seen;
    for (const ColourPair &pair : pairs) {
        seen << StyleSheetColours::describe(pair);
        // The first pair matching selector and kind decides; the failure lists all pairs seen.
        if (pair.selector == selector && pair.what == what) {
            QCOMPARE(pair.text, text);
            QCOMPARE(pair.background, background);
            return;
        }
    }
    QFAIL(qPrintable("no pair for " + selector + " among: " + seen.join("; ")));
}

void tst_StyleSheetContrast::everyTextReachesTheContrast()
{
    const QList<ColourPair> pairs = StyleSheetColours(shippedSheet()).pairs(Surfaces);
    QStringList checked;
    QStringList low;
    for (const ColourPair &pair : pairs) {
        // Records every pair's selector so the list below can tell a rule the checker missed from
        // a rule that passes.
        checked << pair.selector;
        if (StyleSheetColours::contrast(pair.text, pair.background) < TextContrast)
            low << StyleSheetColours::describe(pair);
    }
    // The rules every panel draws its texts with are among those checked.
    for (const char *selector : {"QPushButton", "QPushButton:hover", "QPushButton:disabled", "QLabel",
                                 "QGroupBox::title", "QCheckBox", "QComboBox", "QLineEdit",
                                 "QHeaderView::section", "QMenu::item:selected", "QToolTip"})
        QVERIFY2(checked.contains(selector), selector);
    for (const QString &pair : low)
        qWarning("below %.1f:1: %s", TextContrast, qPrintable(pair)); // every one, beyond what a failure message holds
    // The failure message names the count and only the first low pair.
    QVERIFY2(low.isEmpty(), qPrintable(QString("%1 pairs below %2:1, the first: %3").arg(low.size()).arg(TextContrast).arg(low.value(0))));
}

void tst_StyleSheetContrast::keyboardFocusIsVisible_data()
{
    QTest::addColumn<QString>("widget");
    for (const char *widget : {"QPushButton", "QCheckBox", "QRadioButton", "QLineEdit", "QComboBox", "QTableView"})
        QTest::newRow(widget) << widget;
}

// The focused control's frame stands out from what the control shows there without the focus:
// its own border, or else what lies behind a transparent one.
void tst_StyleSheetContrast::keyboardFocusIsVisible()
{
    QFETCH(QString, widget);
    const StyleSheetColours sheet(shippedSheet());
    const QString focus = widget + ":focus";
    QVERIFY2(sheet.hasSelector(focus), qPrintable("no rule " + focus));
    // own rather than resolved: the focus rule itself must set the border colour or a border
    // shorthand with one.
    const QColor frame = sheet.own(focus, BorderColor);
    QVERIFY2(frame.isValid(), qPrintable(focus + " sets no border colour"));

    // What shows where the frame goes without focus: the resolved border colour, else the
    // control's background, else each surface's background, since a transparent control shows the
    // surface behind it.
    QList<QColor> unfocused;
    if (sheet.resolved(widget, BorderColor).isValid())
        unfocused << sheet.resolved(widget, BorderColor);
    else if (sheet.resolved(widget, Background).isValid())
        unfocused << sheet.resolved(widget, Background);
    else
        for (const QString &surface : Surfaces)
            unfocused << sheet.resolved(surface, Background);
    // Each colour the frame might replace needs 3:1.
    for (const QColor &before : unfocused)
        QVERIFY2(StyleSheetColours::contrast(frame, before) >= FocusContrast,
                 qPrintable(QString("%1 frame %2 against %3: %4:1")
                                .arg(focus, frame.name(), before.name())
                                .arg(StyleSheetColours::contrast(frame, before), 0, 'f', 2)));
}

// QTEST_MAIN creates a QApplication here, which qApp and the installed style sheet need.
QTEST_MAIN(tst_StyleSheetContrast)
#include "tst_StyleSheetContrast.moc"
