/*
 * Maps each VideohubBlock to its header line through one table, so the writer (name()) and the
 * parser (find()) use the same text.
 */
#include "VideohubHeaders.h"

namespace {

struct HeaderName
{
    VideohubBlock block;
    const char *text;
};

const HeaderName Headers[] = {
    {VideohubBlock::Preamble, "PROTOCOL PREAMBLE:"},
    {VideohubBlock::Device, "VIDEOHUB DEVICE:"},
    {VideohubBlock::InputLabels, "INPUT LABELS:"},
    {VideohubBlock::OutputLabels, "OUTPUT LABELS:"},
    {VideohubBlock::Routing, "VIDEO OUTPUT ROUTING:"},
    {VideohubBlock::Locks, "VIDEO OUTPUT LOCKS:"},
    {VideohubBlock::Ping, "PING:"},
    {VideohubBlock::EndPrelude, "END PRELUDE:"},
};

} // namespace

QByteArray VideohubHeaders::name(VideohubBlock block)
{
    for (const HeaderName &h : Headers) {
        if (h.block == block)
            return h.text;
    }
    // A block missing from the table gets an empty name, so its block would start with a bare line
    // end.
    return QByteArray();
}

std::optional<VideohubBlock> VideohubHeaders::find(const QByteArray &line)
{
    for (const HeaderName &h : Headers) {
        // The line must match whole, colon included; trailing spaces or other case find no block.
        if (line == h.text)
            return h.block;
    }
    return std::nullopt;
}
