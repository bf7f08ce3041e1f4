/*
 * Keeps a client's unfinished line between feed() calls and runs a small state machine over whole
 * lines. takeLine() passes each line to startBlock() between blocks, or to takeItem() inside a
 * known block. A blank line closes a known block through finishBlock(), which builds the request,
 * using itemsRequest() for blocks with items. Lines in an unknown block are dropped until its
 * blank line. All this state lives in the object, so a parser must not be shared between
 * connections.
 */
#include "VideohubParser.h"

#include "ServiceLimits.h"
#include "VideohubHeaders.h"
#include "VideohubItems.h"

#include "settings/DeviceFacts.h"

QList<VideohubRequest> VideohubParser::feed(const QByteArray &bytes)
{
    QList<VideohubRequest> out;
    int start = 0;
    for (int end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n', start)) {
        // At most one byte past the limit is kept, enough to tell the line is too long without
        // storing it. With a limit of 1024, a 5000-byte line keeps 1025 bytes.
        partial += bytes.mid(start, qMin(end - start, ServiceLimits::MaxLineLength + 1 - int(partial.size())));
        start = end + 1;
        // Drops a trailing CR so CRLF reads as LF. This happens before the length test, so the CR
        // never counts.
        if (partial.endsWith('\r'))
            partial.chop(1);
        const bool tooLong = skippingLongLine || partial.size() > ServiceLimits::MaxLineLength;
        // A too-long line is passed on empty but flagged, so it cannot be taken for the blank line
        // that closes a block.
        takeLine(tooLong ? QByteArray() : partial, tooLong, out);
        partial.clear();
        // The line end ends a skip; the next line is read normally.
        skippingLongLine = false;
    }
    // The rest waits for its line end; a line past the limit is not kept, only remembered.
    if (!skippingLongLine)
        partial += bytes.mid(start, ServiceLimits::MaxLineLength + 2 - partial.size());
    // Past the limit with no line end yet: the bytes are dropped and the skip is remembered, so
    // the line counts as too long when its end arrives.
    if (partial.size() > ServiceLimits::MaxLineLength + 1) {
        partial.clear();
        skippingLongLine = true;
    }
    return out;
}

void VideohubParser::takeLine(const QByteArray &line, bool tooLong, QList<VideohubRequest> &out)
{
    if (line.isEmpty() && !tooLong) {
        // A server-only block sent back with items gives no request at all, not even an ACK.
        if (place == Place::InBlock && !serverOnlyItems())
            out.append(finishBlock());
        place = Place::Between;
        return;
    }
    if (place == Place::Between)
        startBlock(line, tooLong);
    else if (place == Place::InBlock)
        takeItem(line, tooLong);
}

void VideohubParser::startBlock(const QByteArray &line, bool tooLong)
{
    // A line between blocks is a header when it ends with a colon; any other is skipped.
    if (tooLong || !line.endsWith(':'))
        return;
    const auto known = VideohubHeaders::find(line);
    place = known ? Place::InBlock : Place::InIgnoredBlock;
    // For an unknown header, Ping is only a filler, since its lines are dropped and no request is
    // made from it.
    block = known.value_or(VideohubBlock::Ping);
    items.clear();
    broken.clear();
}

void VideohubParser::takeItem(const QByteArray &line, bool tooLong)
{
    // Once the block is broken, later lines are ignored. The block still stays open until its
    // blank line, so the client gets one NAK.
    if (!broken.isEmpty())
        return;
    if (tooLong)
        broken = QStringLiteral("a line longer than %1 bytes").arg(ServiceLimits::MaxLineLength);
    else if (items.size() >= MaxBlockLines)
        broken = QStringLiteral("more than %1 lines in one block").arg(MaxBlockLines);
    else
        items.append(line);
}

VideohubRequest VideohubParser::finishBlock()
{
    // A default request is Malformed, so a broken block needs only its reason.
    VideohubRequest request;
    if (!broken.isEmpty())
        request.why = broken;
    else if (block == VideohubBlock::Ping)
        request.kind = VideohubRequest::Kind::Ping;
    else if (items.isEmpty())
        request.kind = VideohubRequest::Kind::Dump;
    else
        request = itemsRequest();
    // Set on every request, including those built by itemsRequest().
    request.block = block;
    items.clear();
    broken.clear();
    return request;
}

VideohubRequest VideohubParser::itemsRequest() const
{
    switch (block) {
    case VideohubBlock::Routing:
        return VideohubItems::routes(items);
    case VideohubBlock::InputLabels:
        return VideohubItems::labels(VideohubRequest::Kind::InputLabels, DeviceFacts::InputCount, items);
    case VideohubBlock::OutputLabels:
        return VideohubItems::labels(VideohubRequest::Kind::OutputLabels, DeviceFacts::OutputCount, items);
    case VideohubBlock::Locks:
        return VideohubItems::locks(items);
    default:
        // Any other block gives the default request: Malformed, with an empty reason.
        return VideohubRequest();
    }
}

bool VideohubParser::serverOnlyItems() const
{
    // The preamble, the device and the end of the prelude with items are the server's own blocks
    // sent back: they change nothing and, as the protocol asks, are ignored. Alone they are dumps.
    const bool serverOnly = block == VideohubBlock::Preamble || block == VideohubBlock::Device
        || block == VideohubBlock::EndPrelude;
    // A broken server-only block is not skipped; finishBlock() turns it into a Malformed request.
    return serverOnly && !items.isEmpty() && broken.isEmpty();
}
