#pragma once

#include <QEventLoop>
#include <QObject>
#include <QTimer>

// A wait that keeps the event loop turning: the window paints, sockets and ports deliver their
// events. It ends when finish() or cancel() is called, or when its time is up.
class LocalWait : public QObject
{
    Q_OBJECT

public:
    enum class End { Finished, TimedOut, Cancelled };

    explicit LocalWait(int timeoutMs, QObject *parent = nullptr);

    End exec();
    // (Re)starts a shorter deadline after which the wait counts as finished.
    void finishAfter(int ms);

public slots:
    void finish();
    void cancel();

private:
    void end(End how);

    QEventLoop loop;
    QTimer deadline;
    QTimer quiet;
    End result = End::TimedOut;
    bool ended = false;
};
