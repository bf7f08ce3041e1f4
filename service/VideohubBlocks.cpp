/*
 * Builds the Videohub protocol's text blocks from the shared MatrixState. Each public method
 * collects its items as lines and hands them to block(), which writes the header name from
 * VideohubHeaders, one item a line, then the closing blank line. dump() picks one of these by
 * block kind to answer a client's request for a block. The server and sessions call the others for
 * the prelude and for changes. allInputs() and allOutputs() give the full port lists, from 0 to
 * the device's count minus one.
 */
#include "VideohubBlocks.h"

#include "MatrixState.h"
#include "VideohubHeaders.h"

#include "settings/DeviceFacts.h"

namespace {

// Gives ports 0 to count-1 in order. A count of 0 or less gives an empty list, and so a block with
// its header alone.
QList<int> portsBelow(int count)
{
    QList<int> ports;
    for (int i = 0; i < count; ++i)
        ports.append(i);
    return ports;
}

} // namespace

QByteArray VideohubBlocks::ack()
{
    // Like every block, the reply ends with a blank line, so the client reads it as a block of its
    // own.
    return "ACK\n\n";
}

QByteArray VideohubBlocks::nak()
{
    return "NAK\n\n";
}

QByteArray VideohubBlocks::preamble()
{
    return block(VideohubBlock::Preamble, {QByteArray("Version: ") + ProtocolVersion});
}

QByteArray VideohubBlocks::device(bool present)
{
    // An absent device is told with this one item only: no model and no port counts.
    if (!present)
        return block(VideohubBlock::Device, {"Device present: false"});
    return block(VideohubBlock::Device,
                 {"Device present: true", QByteArray("Model name: ") + ModelName,
                  "Video inputs: " + QByteArray::number(DeviceFacts::InputCount), "Video processing units: 0",
                  "Video outputs: " + QByteArray::number(DeviceFacts::OutputCount), "Video monitoring outputs: 0",
                  "Serial ports: 0"});
}

QByteArray VideohubBlocks::endPrelude()
{
    return block(VideohubBlock::EndPrelude, {});
}

QByteArray VideohubBlocks::inputLabels(const MatrixState &state, const QList<int> &inputs)
{
    QList<QByteArray> items;
    for (int input : inputs)
        items.append(label(input, state.inputName(input)));
    return block(VideohubBlock::InputLabels, items);
}

QByteArray VideohubBlocks::outputLabels(const MatrixState &state, const QList<int> &outputs)
{
    QList<QByteArray> items;
    for (int output : outputs)
        items.append(label(output, state.outputName(output)));
    return block(VideohubBlock::OutputLabels, items);
}

QByteArray VideohubBlocks::routing(const MatrixState &state, const QList<int> &outputs)
{
    // The route table is copied once, so every item in this block comes from the same snapshot.
    const QMap<int, int> table = state.routes();
    QList<QByteArray> items;
    for (int output : outputs) {
        // An output the device has not reported yet has no route to tell.
        if (table.contains(output))
            items.append(QByteArray::number(output) + ' ' + QByteArray::number(table.value(output)));
    }
    return block(VideohubBlock::Routing, items);
}

QByteArray VideohubBlocks::locks(const MatrixState &state, const QList<int> &outputs, quint64 session)
{
    QList<QByteArray> items;
    for (int output : outputs) {
        const quint64 owner = state.lockOwner(output);
        // Watcher is tested first, so a watch-only session sees L even on a free output. Otherwise
        // owner 0 is free. With owner 5, session 5 sees "O" and session 6 sees "L".
        const char seen = session == Watcher ? 'L' : owner == 0 ? 'U' : owner == session ? 'O' : 'L';
        items.append(QByteArray::number(output) + ' ' + seen);
    }
    return block(VideohubBlock::Locks, items);
}

QByteArray VideohubBlocks::dump(VideohubBlock which, const MatrixState &state, quint64 session)
{
    switch (which) {
    case VideohubBlock::Preamble:
        return preamble();
    case VideohubBlock::Device:
        return device(state.deviceUp());
    case VideohubBlock::InputLabels:
        return inputLabels(state, allInputs());
    case VideohubBlock::OutputLabels:
        return outputLabels(state, allOutputs());
    case VideohubBlock::Routing:
        return routing(state, allOutputs());
    case VideohubBlock::Locks:
        return locks(state, allOutputs(), session);
    case VideohubBlock::EndPrelude:
        return endPrelude();
    case VideohubBlock::Ping:
        // A ping carries no state, so it falls through to the empty result and nothing is sent.
        break;
    }
    return QByteArray();
}

QList<int> VideohubBlocks::allInputs()
{
    return portsBelow(DeviceFacts::InputCount);
}

QList<int> VideohubBlocks::allOutputs()
{
    return portsBelow(DeviceFacts::OutputCount);
}

QByteArray VideohubBlocks::block(VideohubBlock which, const QList<QByteArray> &items)
{
    // With no items this gives just the header and the blank line, as END PRELUDE always does.
    QByteArray text = VideohubHeaders::name(which) + '\n';
    for (const QByteArray &item : items)
        text += item + '\n';
    return text + '\n';
}

QByteArray VideohubBlocks::label(int port, const QString &text)
{
    // A line end inside a name would end the item, or the block, on the client's side.
    QString oneLine = text;
    // The name "A\r\nB" becomes "A  B", with two spaces, so the item stays one line.
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Port 2 named "Cam" gives "2 Cam", with the text in UTF-8.
    return QByteArray::number(port) + ' ' + oneLine.toUtf8();
}
