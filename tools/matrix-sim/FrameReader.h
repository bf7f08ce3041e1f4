#pragma once

#include <QByteArray>
#include <QList>

// Cuts the byte stream of one link into frames and texts, however the bytes arrive: a frame split
// across reads, several in one read, text or garbage in between. Texts have no end mark: a text
// ends where a frame header starts, or when the link tells the reader that the line went idle.
// A frame with a wrong checksum or an impossible length is handed out as broken, and reading
// starts again at the next C5 3A.
class FrameReader
{
public:
    struct Item
    {
        enum Kind { Frame, Text, BadChecksum, BadLength };
        Kind kind;
        QByteArray bytes;
    };

    // A length byte counts group, function and data: at least the first two. No command of the
    // device carries more than a few data bytes; a larger count is a corrupted header, and waiting
    // for that many bytes would stall every command behind it.
    static constexpr int MinLength = 2;
    static constexpr int MaxLength = 32;

    QList<Item> feed(const QByteArray &bytes);
    // The line went idle: whatever text is waiting is complete. A frame that has only partly
    // arrived keeps waiting for its remaining bytes.
    QList<Item> endText();
    bool hasPendingText() const;

private:
    QList<Item> take(bool idle);
    bool takeOne(QList<Item> &items, bool idle);
    void dropBroken(QList<Item> &items, Item::Kind kind, int claimedSize);
    void emitFront(QList<Item> &items, Item::Kind kind, int size);

    QByteArray buffer;
};
