#include "FrameReader.h"

#include "DeviceFrame.h"

QList<FrameReader::Item> FrameReader::feed(const QByteArray &bytes)
{
    buffer.append(bytes);
    return take(false);
}

QList<FrameReader::Item> FrameReader::endText()
{
    return take(true);
}

bool FrameReader::hasPendingText() const
{
    return !buffer.isEmpty() && !buffer.startsWith(DeviceFrame::header());
}

QList<FrameReader::Item> FrameReader::take(bool idle)
{
    QList<Item> items;
    while (!buffer.isEmpty() && takeOne(items, idle)) {
    }
    return items;
}

void FrameReader::emitFront(QList<Item> &items, Item::Kind kind, int size)
{
    items.append({kind, buffer.left(size)});
    buffer.remove(0, size);
}

// Drops a broken frame: up to the next header inside it, so that a good frame hidden behind a
// corrupted length byte is not lost, or else the whole claimed frame.
void FrameReader::dropBroken(QList<Item> &items, Item::Kind kind, int claimedSize)
{
    const int next = buffer.indexOf(DeviceFrame::header(), DeviceFrame::HeaderSize);
    emitFront(items, kind, (next >= 0 && next < claimedSize) ? next : claimedSize);
}

// Takes one item off the front of the buffer; false when the front is not complete yet.
bool FrameReader::takeOne(QList<Item> &items, bool idle)
{
    const int header = buffer.indexOf(DeviceFrame::header());
    if (header > 0) {
        emitFront(items, Item::Text, header);
        return true;
    }
    if (header < 0) {
        // Text so far; more of it may still come unless the line has gone idle.
        if (!idle)
            return false;
        emitFront(items, Item::Text, buffer.size());
        return true;
    }
    if (buffer.size() <= DeviceFrame::LengthOffset)
        return false;
    const int length = DeviceFrame::byteAt(buffer, DeviceFrame::LengthOffset);
    if (length < MinLength || length > MaxLength) {
        dropBroken(items, Item::BadLength, DeviceFrame::LengthOffset + 1);
        return true;
    }
    const int size = DeviceFrame::sizeFor(length);
    if (buffer.size() < size)
        return false;
    if (DeviceFrame::checksum(buffer, size - 1) != DeviceFrame::byteAt(buffer, size - 1)) {
        dropBroken(items, Item::BadChecksum, size);
        return true;
    }
    emitFront(items, Item::Frame, size);
    return true;
}
