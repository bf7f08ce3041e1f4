#include "HexText.h"

#include <QStringList>

namespace HexText {

QString toHexString(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QByteArray hexStringToBytes(const QString &text)
{
    QByteArray bytes;
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const qulonglong value = part.toULongLong(&ok, 16);
        if (ok)
            bytes.append(static_cast<char>(value & 0xFF));
    }
    return bytes;
}

} // namespace HexText
