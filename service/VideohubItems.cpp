/*
 * Turns the item lines of one request block into a VideohubRequest. Each item is split at its
 * first space into a port and the rest, and the port is checked against the device's count. The
 * first bad item returns a Malformed request whose reason quotes that item, cut to 40 bytes. An
 * output or port given twice keeps its last value, since items go into a map.
 */
#include "VideohubItems.h"

#include "settings/DeviceFacts.h"

namespace {

// Longer than any port number the device has, short enough never to overflow.
constexpr int MaxPortDigits = 4;

} // namespace

VideohubRequest VideohubItems::routes(const QList<QByteArray> &items)
{
    VideohubRequest request;
    request.kind = VideohubRequest::Kind::Routes;
    for (const QByteArray &item : items) {
        QByteArray first, rest;
        const bool split = splitItem(item.trimmed(), first, rest);
        // Both sides are trimmed: "2 5" routes output 2 to input 5, while "2 x" gives -1 and the
        // whole request is malformed.
        const int output = port(first, DeviceFacts::OutputCount);
        const int input = port(rest.trimmed(), DeviceFacts::InputCount);
        if (!split || output < 0 || input < 0)
            return malformed(QStringLiteral("route \"%1\"").arg(QString::fromUtf8(item.left(40))));
        request.routes.insert(output, input);
    }
    return request;
}

VideohubRequest VideohubItems::labels(VideohubRequest::Kind kind, int portCount, const QList<QByteArray> &items)
{
    VideohubRequest request;
    request.kind = kind;
    for (const QByteArray &item : items) {
        QByteArray first, text;
        // Labels are not trimmed. The text after the first space is kept as sent and may be empty,
        // so "4 " names port 4 "". A leading space leaves the port empty, which makes the request
        // malformed.
        const int which = splitItem(item, first, text) ? port(first, portCount) : -1;
        if (which < 0)
            return malformed(QStringLiteral("label \"%1\"").arg(QString::fromUtf8(item.left(40))));
        request.labels.insert(which, QString::fromUtf8(text));
    }
    return request;
}

VideohubRequest VideohubItems::locks(const QList<QByteArray> &items)
{
    VideohubRequest request;
    request.kind = VideohubRequest::Kind::Locks;
    for (const QByteArray &item : items) {
        QByteArray first, rest;
        const bool split = splitItem(item.trimmed(), first, rest);
        const int output = port(first, DeviceFacts::OutputCount);
        rest = rest.trimmed();
        // The rest must be exactly one of O, U or F. "3 OO" and "3 o" are both malformed.
        if (!split || output < 0 || rest.size() != 1 || !QByteArray("OUF").contains(rest.at(0)))
            return malformed(QStringLiteral("lock \"%1\"").arg(QString::fromUtf8(item.left(40))));
        request.locks.insert(output, rest.at(0));
    }
    return request;
}

int VideohubItems::port(const QByteArray &text, int count)
{
    // At most four digits, so toInt cannot overflow. Signs and spaces are refused, while "0012"
    // reads as 12.
    if (text.isEmpty() || text.size() > MaxPortDigits)
        return -1;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
    }
    const int value = text.toInt();
    // With a count of 16, "15" gives 15 and "16" gives -1.
    return value < count ? value : -1;
}

bool VideohubItems::splitItem(const QByteArray &item, QByteArray &first, QByteArray &rest)
{
    // Only the first space splits, so later spaces stay in rest.
    const int space = item.indexOf(' ');
    if (space < 0)
        return false;
    first = item.left(space);
    rest = item.mid(space + 1);
    return true;
}

VideohubRequest VideohubItems::malformed(const QString &why)
{
    VideohubRequest request;
    request.kind = VideohubRequest::Kind::Malformed;
    request.why = why;
    return request;
}
