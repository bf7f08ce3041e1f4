#include "FirstPaintProbe.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMetaObject>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <time.h>

namespace {

const char *const ReportFileVariable = "BENCH_FIRST_PAINT_FILE";
const char *const ImageFileVariable = "BENCH_FIRST_FRAME_IMAGE";

// A picture of the painted window, so that two builds can be shown to paint the same frame.
void saveWindowImage(const QString &path)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            window->grab().save(path);
            return;
        }
    }
}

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
    report.close();
    if (qEnvironmentVariableIsSet(ImageFileVariable)) // after the clock: the picture is not timed
        saveWindowImage(QString::fromLocal8Bit(qgetenv(ImageFileVariable)));
    QTimer::singleShot(0, QCoreApplication::instance(), SLOT(quit()));
}
