#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// A QR code of a text (the page's address a tablet's camera opens), encoded by libqrencode:
// a square of modules, dark or light, without the quiet zone around it.
class QrCode
{
public:
    static constexpr int QuietZone = 4; // light modules a reader needs around the code

    // An empty code (size 0) when the text cannot be encoded (too long).
    static QrCode encode(const QByteArray &text);

    int size() const { return width; }
    bool isNull() const { return width == 0; }
    bool dark(int x, int y) const;
    // For a terminal, two rows a line in half blocks, the quiet zone included. Light modules are
    // drawn, dark ones left blank: terminals are mostly dark, and readers want a light surround.
    QString toText() const;

private:
    int width = 0;
    QVector<bool> modules; // row by row
};
