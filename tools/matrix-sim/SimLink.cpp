/*
 * Carries one link's byte stream through the reader, the device and the fault settings. receive()
 * feeds the reader and keeps a single-shot idle timer running only while a text is pending, so a
 * silence of TextIdleMs closes it. handle() gives each item to the device, counts frames and
 * texts, and shapes each reply by the faults before queue() sends it at once or after the delay.
 */
#include "SimLink.h"

#include "SimDevice.h"

namespace {

constexpr quint32 NoiseSeed = 0x4D53; // any fixed seed: runs repeat

} // namespace

SimLink::SimLink(const QString &linkName, SimDevice &simDevice, const SimFaults &linkFaults, QObject *parent)
    : QObject(parent)
    , name(linkName)
    , device(simDevice)
    , faults(linkFaults)
    , noise(NoiseSeed)
{
    idleTimer.setSingleShot(true);
    idleTimer.setTimerType(Qt::PreciseTimer); // a coarse timer may end a text a few ms early
    idleTimer.setInterval(TextIdleMs);
    connect(&idleTimer, SIGNAL(timeout()), this, SLOT(onIdle()));
}

void SimLink::receive(const QByteArray &bytes)
{
    // Once a drop is decided, no more bytes are read, so nothing after the final command reaches
    // the device.
    if (dropping)
        return;
    handle(reader.feed(bytes));
    if (reader.hasPendingText())
        idleTimer.start();
    else
        idleTimer.stop();
}

void SimLink::endText()
{
    idleTimer.stop();
    if (!dropping)
        handle(reader.endText());
}

void SimLink::onIdle()
{
    endText();
}

void SimLink::handle(const QList<FrameReader::Item> &items)
{
    for (const FrameReader::Item &item : items) {
        if (dropping)
            return;
        const SimDevice::Response response = device.handle(item);
        emit report(QStringLiteral("[%1] %2").arg(name, response.report));
        if (response.cardChanged)
            emit cardChanged();
        const bool command = item.kind == FrameReader::Item::Frame || item.kind == FrameReader::Item::Text;
        if (command)
            ++commands;
        // Only frames and texts count. With dropAfter 3, the third command sets dropping, and the
        // loop returns before any later item.
        dropping = command && faults.dropAfter > 0 && commands >= faults.dropAfter;
        QByteArray reply = faults.silent ? QByteArray() : response.reply;
        // Garbage keeps the reply's length, so with the short fault as well the garbled bytes come
        // out one short.
        if (faults.garbage)
            reply = garbled(reply);
        if (faults.shortReplies)
            reply.chop(1);
        // An empty reply is queued only when it carries the drop, so the drop request leaves in
        // order behind any delayed replies still waiting.
        if (!reply.isEmpty() || dropping)
            queue(reply, dropping);
    }
}

QByteArray SimLink::garbled(const QByteArray &reply)
{
    QByteArray bytes(reply.size(), '\0');
    for (char &b : bytes)
        b = static_cast<char>(noise.bounded(256));
    return bytes;
}

void SimLink::queue(const QByteArray &bytes, bool drop)
{
    if (faults.delayMs <= 0) {
        send({bytes, drop});
        return;
    }
    // Every reply waits the same time, so the timers fire in the order the replies were made.
    delayed.append({bytes, drop});
    QTimer::singleShot(faults.delayMs, this, SLOT(doSendNext()));
}

void SimLink::doSendNext()
{
    if (!delayed.isEmpty())
        send(delayed.takeFirst());
}

void SimLink::send(const Outgoing &out)
{
    if (!out.bytes.isEmpty())
        emit reply(out.bytes);
    if (out.drop) {
        emit report(QStringLiteral("[%1] dropping the client after %2 commands").arg(name).arg(commands));
        emit dropRequested();
    }
}
