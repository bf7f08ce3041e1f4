#include "QrCode.h"

#include <qrencode.h>

QrCode QrCode::encode(const QByteArray &text)
{
    QrCode code;
    QRcode *encoded = QRcode_encodeString8bit(text.constData(), 0, QR_ECLEVEL_M);
    if (!encoded)
        return code;
    code.width = encoded->width;
    code.modules.resize(code.width * code.width);
    for (int i = 0; i < code.modules.size(); ++i)
        code.modules[i] = encoded->data[i] & 1; // the lowest bit is the module; the others say what it is part of
    QRcode_free(encoded);
    return code;
}

bool QrCode::dark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= width)
        return false; // the quiet zone
    return modules.at(y * width + x);
}

QString QrCode::toText() const
{
    if (isNull())
        return QString();
    // Upper half, lower half, both, none: which of the two rows of a line is light.
    static const QChar Upper(0x2580), Lower(0x2584), Full(0x2588), Blank(u' ');
    QString text;
    for (int y = -QuietZone; y < width + QuietZone; y += 2) {
        for (int x = -QuietZone; x < width + QuietZone; ++x) {
            const bool top = !dark(x, y);
            const bool bottom = !dark(x, y + 1) && y + 1 < width + QuietZone;
            text += top ? (bottom ? Full : Upper) : (bottom ? Lower : Blank);
        }
        text += u'\n';
    }
    return text;
}
