/*
 * Checks the table of output resolutions: each index maps to a fixed device name and short name,
 * each list has OutputResolution::Count entries, and Preset::resolutionNames() is the very same
 * list as deviceNames(). The rows are data driven, so a wrong name is reported against its own
 * index.
 */
#include "settings/OutputResolution.h"
#include "settings/Preset.h"

#include <QtTest>

class tst_OutputResolution : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void everyListHoldsEveryResolution();
};

// The index is what the device's frame carries: each name must keep its place.
void tst_OutputResolution::names_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<QString>("shortName");
    QTest::newRow("0") << 0 << "1024*768@60HZ" << "1024x768";
    QTest::newRow("1") << 1 << "1280*800@60HZ" << "1280x800";
    QTest::newRow("2") << 2 << "1280*720@60HZ" << "1280x720";
    QTest::newRow("3") << 3 << "1920*1080@60HZ" << "1920x1080";
    QTest::newRow("4") << 4 << "1920*1200@60HZ" << "1920x1200";
}

void tst_OutputResolution::names()
{
    QFETCH(int, index);
    // value(index) gives an empty string for an index past the end, so a shortened list fails the
    // comparison instead of crashing.
    QTEST(OutputResolution::deviceNames().value(index), "deviceName");
    QTEST(OutputResolution::shortNames().value(index), "shortName");
}

void tst_OutputResolution::everyListHoldsEveryResolution()
{
    QCOMPARE(OutputResolution::deviceNames().size(), OutputResolution::Count);
    QCOMPARE(OutputResolution::shortNames().size(), OutputResolution::Count);
    QCOMPARE(Preset::resolutionNames(), OutputResolution::deviceNames());
}

QTEST_GUILESS_MAIN(tst_OutputResolution)
#include "tst_OutputResolution.moc"
