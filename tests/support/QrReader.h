#pragma once

#include <QByteArray>

class QImage;

// Reads a QR code off an image with zbarimg, a reader that shares nothing with the encoder: the
// text it holds, or a note starting with "(" when none could be read.
QByteArray readQrCode(const QImage &image);
