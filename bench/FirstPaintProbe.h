#pragma once

#include <QGenericPlugin>

// Loaded into a program at start (QT_QPA_GENERIC_PLUGINS=firstpaintprobe) so that its real start-up
// runs unchanged: when the first top-level window has painted and flushed its first frame, the
// probe writes the monotonic clock, in nanoseconds, to the file named by BENCH_FIRST_PAINT_FILE and
// ends the program through its event loop. With BENCH_FIRST_FRAME_IMAGE set, it then saves a picture
// of the window there (PNG), to compare what two builds paint.
class FirstPaintProbe : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "FirstPaintProbe.json")

public:
    QObject *create(const QString &name, const QString &parameters) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void reportFirstFrame();

private:
    bool seenPaint = false;
};
