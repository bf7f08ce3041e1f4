#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP into a Qt signal, so the program ends through its event loop
// and its destructors clean up (the serial link's symbolic link above all).
class QuitSignals : public QObject
{
    Q_OBJECT

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

signals:
    void quitRequested();

private slots:
    void onNotified();

private:
    static void handler(int signal);
    static int pipeFds[2];
    QSocketNotifier *notifier = nullptr;
};
