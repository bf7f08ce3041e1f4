// How the window paints while the adapter waits for the device: the real main window, linked over
// TCP to a loopback peer that answers the status queries but never a card query, with a small
// probe in the window that asks for a repaint every few milliseconds and notes when it is painted.
// For "Get" against that silent card and for a wall command (the splice panel's "OK": two frames,
// each followed by the fixed pause), it prints the wait (the click's duration) and the longest gap
// between two painted frames during it (the start and end of the wait count as frames).
//
//   bench-wait [GET_RUNS [WALL_RUNS]]   (default 1 and 21; a "Get" waits 30 s for its answer)
#include "BenchStats.h"
#include "DeviceAnswers.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "app/MainWindow.h"
#include "panels/CConnectFrame.h"
#include "protocol/protocoladapter.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdlib>

using namespace BenchStats;

namespace {

constexpr int DefaultGetRuns = 1;
constexpr int DefaultWallRuns = 21;
constexpr int RepaintEveryMs = 5;
constexpr double GapGoalMs = 50.0;

const QElapsedTimer &clock()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}

// A corner of the window that is repainted as often as the event loop lets it.
class PaintProbe : public QWidget
{
public:
    explicit PaintProbe(QWidget *parent) : QWidget(parent)
    {
        setGeometry(0, 0, 8, 8);
        connect(&ticker, &QTimer::timeout, this, [this] { update(); });
        ticker.start(RepaintEveryMs);
    }
    QVector<qint64> paints; // nanoseconds on the bench's clock

protected:
    void paintEvent(QPaintEvent *) override
    {
        paints << clock().nsecsElapsed();
        QPainter(this).fillRect(rect(), (paints.size() % 2) ? Qt::darkBlue : Qt::darkGray);
    }

private:
    QTimer ticker;
};

struct Sample
{
    double waitMs;
    double longestGapMs;
};

// Clicks, and measures the click's wait and the longest stretch without a painted frame in it.
Sample timedClick(PaintProbe &probe, QPushButton *button)
{
    QTest::qWait(50); // the window is painting steadily before the click
    probe.paints.clear();
    const qint64 start = clock().nsecsElapsed();
    button->click();
    const qint64 end = clock().nsecsElapsed();
    qint64 previous = start;
    qint64 longest = 0;
    for (qint64 at : probe.paints) {
        if (at < start || at > end)
            continue;
        longest = std::max(longest, at - previous);
        previous = at;
    }
    longest = std::max(longest, end - previous);
    return {(end - start) / 1e6, longest / 1e6};
}

QPushButton *buttonIn(QWidget *root, const QString &text)
{
    for (QPushButton *b : root->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void report(const char *what, const QVector<Sample> &samples)
{
    QVector<double> waits, gaps;
    for (const Sample &s : samples) {
        waits << s.waitMs;
        gaps << s.longestGapMs;
    }
    printLine(QStringLiteral("%1 (%2 runs): wait %3 ms (median), longest gap between painted frames %4 ms "
                             "(median), %5 ms (worst); goal under %6 ms: %7")
                  .arg(QLatin1String(what))
                  .arg(samples.size())
                  .arg(median(waits), 0, 'f', 1)
                  .arg(median(gaps), 0, 'f', 1)
                  .arg(*std::max_element(gaps.begin(), gaps.end()), 0, 'f', 1)
                  .arg(GapGoalMs, 0, 'f', 0)
                  .arg(QLatin1String(meets(median(gaps), GapGoalMs))));
}

int runs(char **argv, int index, int argc, int fallback)
{
    return argc > index ? std::max(1, std::atoi(argv[index])) : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int getRuns = runs(argv, 1, argc, DefaultGetRuns);
    const int wallRuns = runs(argv, 2, argc, DefaultWallRuns);
    ScratchDir dir;
    TcpPeer peer;
    answerStatusQueries(peer); // a card query ("HWC") gets no answer
    const QByteArray cards = QStringLiteral("{\"items\":[{\"ip\":\"127.0.0.1\",\"port\":\"%1\",\"subnet\":\"\","
                                            "\"gateway\":\"\",\"mac\":\"\",\"alias\":\"silent\"}]}")
                                 .arg(peer.port())
                                 .toUtf8();
    if (!dir.write(QStringLiteral("ipmanager"), cards) || !dir.write(QStringLiteral("AppConfig.ini"), "[General]\nlangType=2\n"))
        return 1;

    MainWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    PaintProbe probe(&window);
    probe.show();

    auto *connection = window.findChild<CConnectFrame *>(QStringLiteral("connectWidget"));
    auto *table = connection->findChild<QTableView *>(QStringLiteral("cardTable"));
    table->model()->setData(table->model()->index(0, 0), true, Qt::EditRole);
    connection->findChild<QPushButton *>(QStringLiteral("netConnectButton"))->click();
    if (!protocoladapter::getInstance().isNetConnected()) {
        printLine(QStringLiteral("could not link to the loopback peer"));
        return 1;
    }

    QPushButton *get = connection->findChild<QPushButton *>(QStringLiteral("getButton"));
    QPushButton *wallOk = buttonIn(window.findChild<QWidget *>(QStringLiteral("spliceWidget")), QStringLiteral("OK"));
    if (!get || !get->isEnabled() || !wallOk) {
        printLine(QStringLiteral("the window has no enabled \"Get\" or splice \"Ok\""));
        return 1;
    }

    QVector<Sample> wall;
    for (int i = 0; i < wallRuns; ++i)
        wall << timedClick(probe, wallOk);
    report("wall command (splice \"Ok\")", wall);
    QVector<Sample> silent;
    for (int i = 0; i < getRuns; ++i)
        silent << timedClick(probe, get);
    report("\"Get\" against a silent card", silent);
    return 0;
}
