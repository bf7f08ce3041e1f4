#pragma once

#include "VideohubRequest.h"

#include <QByteArray>
#include <QList>

// Reads a Videohub client's bytes as they come (a block split across reads, several blocks in one
// read, LF or CRLF) and gives its requests once each block's blank line arrived. Unknown blocks
// and lines between blocks are skipped; a block with a bad or out-of-range item, with too many
// lines or with a line past ServiceLimits::MaxLineLength is one Malformed request. What it keeps
// between reads is bounded by the line limit, whatever arrives.
class VideohubParser
{
public:
    static constexpr int MaxBlockLines = 1000;

    QList<VideohubRequest> feed(const QByteArray &bytes);

private:
    enum class Place { Between, InBlock, InIgnoredBlock };

    void takeLine(const QByteArray &line, bool tooLong, QList<VideohubRequest> &out);
    void startBlock(const QByteArray &line, bool tooLong);
    void takeItem(const QByteArray &line, bool tooLong);
    VideohubRequest finishBlock();
    VideohubRequest itemsRequest() const;
    bool serverOnlyItems() const;

    QByteArray partial;
    bool skippingLongLine = false;
    Place place = Place::Between;
    VideohubBlock block = VideohubBlock::Ping;
    QList<QByteArray> items;
    QString broken; // why the open block is already malformed
};
