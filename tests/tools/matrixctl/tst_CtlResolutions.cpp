// matrixctl's resolution names are the device's list, in the device's order.
#include "CtlHelp.h"
#include "CtlParser.h"
#include "settings/OutputResolution.h"

#include <QtTest>

// Checks that the names resolution accepts are OutputResolution::shortNames(), in that order, each
// name and index giving the same step.
class tst_CtlResolutions : public QObject
{
    Q_OBJECT

private slots:
    void eachResolutionByNameAndIndex_data();
    void eachResolutionByNameAndIndex();
    void theListIsTheDevicesList();
    void theUsageNamesTheList();
};

// Three rows per resolution: its name, the name in upper case, and its index as a decimal number.
// For index 2, all three rows expect the step's numbers to be {2}.
void tst_CtlResolutions::eachResolutionByNameAndIndex_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("index");
    const QStringList &names = OutputResolution::shortNames();
    for (int index = 0; index < names.size(); ++index) {
        QTest::addRow("%s", qPrintable(names.at(index))) << names.at(index) << index;
        QTest::addRow("%s upper case", qPrintable(names.at(index))) << names.at(index).toUpper() << index;
        QTest::addRow("index %d", index) << QString::number(index) << index;
    }
}

void tst_CtlResolutions::eachResolutionByNameAndIndex()
{
    QFETCH(QString, argument);
    const CtlParser::Result r = CtlParser::parse({"--tcp", "127.0.0.1", "resolution", argument});
    QCOMPARE(r.text, QString());
    QCOMPARE(r.plan.steps.size(), 1);
    QCOMPARE(r.plan.steps.first().kind, CtlStep::Resolution);
    QFETCH(int, index);
    QCOMPARE(r.plan.steps.first().numbers, QList<int>{index});
}

// OutputResolution::Count is the first index past the list, so asking for it must be refused.
void tst_CtlResolutions::theListIsTheDevicesList()
{
    QCOMPARE(CtlParser::resolutions(), OutputResolution::shortNames());
    const CtlParser::Result past = CtlParser::parse(
        {"--tcp", "127.0.0.1", "resolution", QString::number(OutputResolution::Count)});
    QCOMPARE(past.outcome, CtlParser::Result::Error);
}

void tst_CtlResolutions::theUsageNamesTheList()
{
    // The usage names every resolution, parted by '|', followed by "|INDEX".
    QCOMPARE(CtlHelp::usage("resolution"),
             "resolution " + OutputResolution::shortNames().join('|') + "|INDEX");
}

QTEST_GUILESS_MAIN(tst_CtlResolutions)
#include "tst_CtlResolutions.moc"
