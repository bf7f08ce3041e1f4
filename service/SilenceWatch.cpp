/*
 * Times one peer's silence with a single one-shot timer. The first timeout makes it due a ping,
 * and a second one gives it up. Every heard() call cancels a pending ping and restarts the silent
 * wait.
 */
#include "SilenceWatch.h"

namespace {

QString seconds(int ms)
{
    // Whole seconds print as seconds, other values as milliseconds: 45000 gives "45 s" and 1500
    // gives "1500 ms".
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

} // namespace

SilenceWatch::SilenceWatch(int silentMs, int answerMs, QObject *parent)
    : QObject(parent), silentMs(silentMs), answerMs(answerMs)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &SilenceWatch::onTimeout);
    timer.start(silentMs);
}

void SilenceWatch::heard()
{
    pinged = false;
    timer.start(silentMs);
}

QString SilenceWatch::why() const
{
    if (pinged)
        return QStringLiteral("it did not answer a ping within %1").arg(seconds(answerMs));
    return QStringLiteral("it sent nothing for %1").arg(seconds(silentMs));
}

void SilenceWatch::onTimeout()
{
    // With no answer time the peer is given up at the first timeout and never pinged.
    if (pinged || answerMs <= 0) {
        emit givenUp();
        return;
    }
    // Set before the signal, so why() reports the missed ping if the peer is given up later.
    pinged = true;
    timer.start(answerMs);
    emit pingDue();
}
