// What `matrixctl watch` prints of the service's messages reaches a terminal: whatever a client
// or a device put into a name, an origin or a reason, nothing of it can drive the terminal.
#include "CtlWatchText.h"

#include <QJsonObject>
#include <QtTest>

class tst_CtlWatchText : public QObject
{
    Q_OBJECT

private slots:
    void remoteTextsArePrintedEscaped_data();
    void remoteTextsArePrintedEscaped();
};

void tst_CtlWatchText::remoteTextsArePrintedEscaped_data()
{
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<QString>("shown"); // a part of the line

    QTest::newRow("a name with a terminal escape")
        << QJsonObject{{"class", "label"}, {"kind", "output"}, {"port", 3}, {"name", "a\x1b[2Jb"}, {"origin", "web"}}
        << "\"a\\u{001b}[2Jb\"";
    QTest::newRow("a name with a bell and an override")
        << QJsonObject{{"class", "label"}, {"kind", "input"}, {"port", 1}, {"name", QStringLiteral("x\a\u202Ey")}}
        << "\"x\\u{0007}\\u{202e}y\"";
    QTest::newRow("a name beyond the BMP stays whole")
        << QJsonObject{{"class", "label"}, {"kind", "input"}, {"port", 1}, {"name", QStringLiteral("📺 Lobby")}}
        << QStringLiteral("\"📺 Lobby\"");
    QTest::newRow("an origin with a line end")
        << QJsonObject{{"class", "lock"}, {"output", 2}, {"lock", "lock"}, {"origin", "videohub\nfake line"}}
        << "(by videohub\\u{000a}fake line)";
    QTest::newRow("a link reason with an escape")
        << QJsonObject{{"class", "link"}, {"link", QJsonObject{{"target", "127.0.0.1:6800"}, {"state", "lost"}, {"reason", "x\x1b]0;t\a"}}}}
        << "(x\\u{001b}]0;t\\u{0007})";
}

void tst_CtlWatchText::remoteTextsArePrintedEscaped()
{
    QFETCH(QJsonObject, message);
    QFETCH(QString, shown);
    const QString line = CtlWatchText::line(message);
    QVERIFY2(line.contains(shown), qPrintable(line));
    for (const uint c : line.toUcs4())
        QVERIFY2(QChar::isPrint(c) || c == ' ', qPrintable(line));
}

QTEST_GUILESS_MAIN(tst_CtlWatchText)
#include "tst_CtlWatchText.moc"
