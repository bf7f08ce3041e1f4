/*
 * Matches the whole text against one regular expression built once; parts such as 7 or 010 pass,
 * while 256 fails.
 */
#include "DottedAddress.h"

#include <QRegularExpression>

namespace DottedAddress {

bool isValid(const QString &text)
{
    static const QRegularExpression address(QStringLiteral(
        "^((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)$"));
    return address.match(text).hasMatch();
}

} // namespace DottedAddress
