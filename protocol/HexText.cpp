/*
 * Turns bytes into spaced upper-case hex and reads such text back, either leniently or strictly.
 */
#include "HexText.h"

#include <QRegularExpression>
#include <QStringList>

namespace HexText {

QString toHexString(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QByteArray hexStringToBytes(const QString &text)
{
    QByteArray bytes;
    // simplified collapses runs of white space into single blanks, so tabs and line breaks also
    // separate bytes.
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const qulonglong value = part.toULongLong(&ok, 16);
        if (ok)
            bytes.append(static_cast<char>(value & 0xFF));
    }
    return bytes;
}

bool readBytesExactly(const QString &text, QByteArray &bytes)
{
    static const QRegularExpression spaced(QStringLiteral("^\\s*[0-9A-Fa-f]{1,2}(\\s+[0-9A-Fa-f]{1,2})*\\s*$"));
    static const QRegularExpression pairs(QStringLiteral("^\\s*([0-9A-Fa-f]{2})+\\s*$"));
    // Spaced text is tried first; a single pair such as C5 matches both forms and gives the same
    // byte.
    if (spaced.match(text).hasMatch()) {
        bytes = hexStringToBytes(text);
        return true;
    }
    if (!pairs.match(text).hasMatch())
        return false;
    // The pairs rule guarantees an even count of hex digits, so fromHex reads every one of them.
    bytes = QByteArray::fromHex(text.trimmed().toLatin1());
    return true;
}

} // namespace HexText
