// Names for the copies of a file kept beside it: dated, numbered within one second, and none once
// a second's numbers are used up (the caller then leaves the file where it is).
#include "ScratchDir.h"
#include "settings/AsideName.h"

#include <QDateTime>
#include <QFile>
#include <QtTest>

#include <functional>

namespace {

const QString File = QStringLiteral("presets.json");

QString stampNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
}

bool touch(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly);
}

// Runs a check that needs the clock to stay within one second; tries again when it did not.
bool withinOneSecond(const std::function<bool(const QString &stem)> &check)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString stamp = stampNow();
        const bool ok = check(File + QStringLiteral(".damaged-") + stamp);
        if (stampNow() == stamp)
            return ok;
    }
    return false;
}

} // namespace

class tst_AsideName : public QObject
{
    Q_OBJECT

private slots:
    void namesWithinOneSecondAreNumbered();
    void noNameOnceTheSecondsNumbersAreTaken();
};

void tst_AsideName::namesWithinOneSecondAreNumbered()
{
    ScratchDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(withinOneSecond([](const QString &stem) {
        const QString first = AsideName::next(File, QStringLiteral("damaged"));
        if (first != stem || !touch(first))
            return false;
        const QString second = AsideName::next(File, QStringLiteral("damaged"));
        if (second != stem + QStringLiteral("-2") || !touch(second))
            return false;
        // Another kind has names of its own.
        return AsideName::next(File, QStringLiteral("kept")) == QString(stem).replace(".damaged-", ".kept-")
            && AsideName::next(File, QStringLiteral("damaged")) == stem + QStringLiteral("-3");
    }));
}

void tst_AsideName::noNameOnceTheSecondsNumbersAreTaken()
{
    ScratchDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(withinOneSecond([](const QString &stem) {
        bool made = touch(stem);
        for (int n = 2; n <= AsideName::MaxPerSecond; ++n)
            made = made && touch(stem + QStringLiteral("-%1").arg(n));
        return made && AsideName::next(File, QStringLiteral("damaged")).isEmpty();
    }));
}

QTEST_GUILESS_MAIN(tst_AsideName)
#include "tst_AsideName.moc"
