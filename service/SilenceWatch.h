#pragma once

#include <QObject>
#include <QTimer>

// Tells when a peer stayed silent too long. After silentMs without a word it is due a ping (when
// it gets a chance to answer one, answerMs > 0), and when nothing comes within answerMs more it is
// given up. Every word heard starts the wait over.
class SilenceWatch : public QObject
{
    Q_OBJECT

public:
    SilenceWatch(int silentMs, int answerMs, QObject *parent = nullptr);

    void heard();
    // "it sent nothing for 45 s", "it did not answer a ping within 15 s": why it was given up.
    QString why() const;

signals:
    void pingDue();
    void givenUp();

private:
    void onTimeout();

    QTimer timer;
    int silentMs;
    int answerMs;
    bool pinged = false;
};
