#include "FirstPaintProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <time.h>

namespace {

const char *const ReportFileVariable = "BENCH_FIRST_PAINT_FILE";

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

QObject *FirstPaintProbe::create(const QString &, const QString &)
{
    // The application exists by now: generic plugins load inside its constructor.
    QCoreApplication::instance()->installEventFilter(this);
    return this;
}

bool FirstPaintProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (!seenPaint && event->type() == QEvent::Paint && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->isWindow()) {
        seenPaint = true;
        // Queued: it runs once this paint, its children's and the flush to the screen are done.
        QMetaObject::invokeMethod(this, "reportFirstFrame", Qt::QueuedConnection);
    }
    return false;
}

void FirstPaintProbe::reportFirstFrame()
{
    const qint64 at = monotonicNs();
    QFile report(QString::fromLocal8Bit(qgetenv(ReportFileVariable)));
    if (report.open(QIODevice::WriteOnly))
        report.write(QByteArray::number(at) + '\n');
    QTimer::singleShot(0, QCoreApplication::instance(), SLOT(quit()));
}
