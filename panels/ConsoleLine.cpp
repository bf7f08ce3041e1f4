/*
 * Builds console lines from sent, received, refused and notice events and prints each in three
 * forms. Each factory fills a text payload and a hex payload once, and onLink adds the link name
 * on a copy. textForm, hexForm and fileForm share one layout: time, direction mark, optional
 * "[link]" tag, then the payload. The file form uses the full date and, for received bytes,
 * appends the hex when it differs from the text.
 */
#include "ConsoleLine.h"

#include "protocol/HexText.h"

namespace {

const QString DisplayTimeFormat = QStringLiteral("hh:mm:ss:zzz");
const QString FileTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");

bool isPrintable(char c)
{
    // Tab, CR and LF pass because printableText spells them out; any other control byte, or any
    // byte of 0x7F or above (whether char is signed or not), fails and sends the chunk to hex.
    return (c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n' || c == '\t';
}

// Device text replies come padded with zero bytes; the padding is not part of the text.
QByteArray withoutPadding(const QByteArray &bytes)
{
    int end = bytes.size();
    // Only trailing zero bytes are cut: "OK\0\0" gives "OK", while a zero in the middle stays and
    // makes the text unprintable.
    while (end > 0 && bytes.at(end - 1) == '\0')
        --end;
    return bytes.left(end);
}

// Printable text with its line breaks and tabs spelt out, so one chunk stays one line; empty when
// any byte is not printable.
QString printableText(const QByteArray &bytes)
{
    QString text;
    for (char c : bytes) {
        if (!isPrintable(c))
            return QString();
        if (c == '\r')
            text += QLatin1String("\\r");
        else if (c == '\n')
            text += QLatin1String("\\n");
        else if (c == '\t')
            text += QLatin1String("\\t");
        else
            text += QLatin1Char(c);
    }
    return text;
}

} // namespace

ConsoleLine::ConsoleLine(const QDateTime &at, Direction way, const QString &text, const QString &hex)
    : at(at)
    , way(way)
    , text(text)
    , hex(hex)
{
}

ConsoleLine ConsoleLine::sentText(const QDateTime &at, const QString &text, const QByteArray &wire)
{
    return ConsoleLine(at, Direction::Sent, text, HexText::toHexString(wire));
}

ConsoleLine ConsoleLine::sentText(const QDateTime &at, const QString &text)
{
    return sentText(at, text, text.toLatin1());
}

ConsoleLine ConsoleLine::onLink(const QString &linkName) const
{
    ConsoleLine named = *this;
    named.link = linkName;
    return named;
}

ConsoleLine ConsoleLine::sentBytes(const QDateTime &at, const QByteArray &bytes)
{
    const QString hex = HexText::toHexString(bytes);
    return ConsoleLine(at, Direction::Sent, hex, hex);
}

ConsoleLine ConsoleLine::received(const QDateTime &at, const QByteArray &bytes)
{
    // Only the first MaxShownBytes bytes reach either payload; 300 received bytes show 256, and
    // both text and hex end with " … (44 more bytes)".
    const QByteArray shown = bytes.left(MaxShownBytes);
    QString hex = HexText::toHexString(shown);
    QString text = printableText(withoutPadding(shown));
    // An unprintable chunk, or one made only of zero padding, shows its hex in the text log as
    // well.
    if (text.isEmpty())
        text = hex;
    if (bytes.size() > shown.size()) {
        const QString more = tr(" … (%n more bytes)", nullptr, bytes.size() - shown.size());
        text += more;
        hex += more;
    }
    return ConsoleLine(at, Direction::Received, text, hex);
}

ConsoleLine ConsoleLine::notSent(const QDateTime &at, const QString &payload, const QString &reason)
{
    const QString what = reason.isEmpty() ? tr("not sent: %1").arg(payload)
                                          : tr("not sent: %1 (%2)").arg(payload, reason);
    return ConsoleLine(at, Direction::NotSent, what, what);
}

ConsoleLine ConsoleLine::notice(const QDateTime &at, const QString &text)
{
    return ConsoleLine(at, Direction::Notice, text, text);
}

QString ConsoleLine::mark(Direction direction)
{
    switch (direction) {
    case Direction::Sent: return QStringLiteral("\u2192");     // →
    case Direction::Received: return QStringLiteral("\u2190"); // ←
    case Direction::NotSent: return QStringLiteral("\u2717");  // ✗
    case Direction::Notice: break;
    }
    return QStringLiteral("\u2022"); // •
}

QString ConsoleLine::stamped(const QString &payload) const
{
    return QStringLiteral("%1 %2 %3").arg(at.toString(DisplayTimeFormat), mark(way), linked(payload));
}

QString ConsoleLine::linked(const QString &payload) const
{
    return link.isEmpty() ? payload : QStringLiteral("[%1] %2").arg(link, payload);
}

QString ConsoleLine::textForm() const
{
    return stamped(text);
}

QString ConsoleLine::hexForm() const
{
    return stamped(hex);
}

QString ConsoleLine::fileForm() const
{
    QString line = QStringLiteral("%1 %2 %3").arg(at.toString(FileTimeFormat), mark(way), linked(text));
    // The hex tail is added only when the text is not already the hex, so an unprintable chunk is
    // not written twice on one line.
    if (way == Direction::Received && text != hex)
        line += QStringLiteral(" | ") + hex;
    return line;
}
