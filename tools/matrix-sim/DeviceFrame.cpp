/*
 * Builds and takes apart device frames with static helpers. build appends header, length, group,
 * function, data and checksum in that order; group, function and data read them back at fixed
 * offsets.
 */
#include "DeviceFrame.h"

QByteArray DeviceFrame::header()
{
    return QByteArray() + HeaderFirst + HeaderSecond;
}

quint8 DeviceFrame::checksum(const QByteArray &bytes, int count)
{
    quint8 sum = 0;
    // The count is clipped to the array's size, and the sum wraps modulo 256.
    for (int i = 0; i < count && i < bytes.size(); ++i)
        sum = static_cast<quint8>(sum + byteAt(bytes, i));
    return sum;
}

QByteArray DeviceFrame::build(quint8 group, quint8 function, const QByteArray &data)
{
    QByteArray frame = header();
    // The length counts group, function and data: three data bytes give 5.
    frame.append(static_cast<char>(data.size() + 2));
    frame.append(static_cast<char>(group));
    frame.append(static_cast<char>(function));
    frame.append(data);
    frame.append(static_cast<char>(checksum(frame, frame.size())));
    return frame;
}

QByteArray DeviceFrame::data(const QByteArray &frame)
{
    // Takes everything after the function byte except the final checksum byte. A 7-byte frame
    // gives mid(5, 1).
    return frame.mid(DataOffset, frame.size() - DataOffset - 1);
}

QString DeviceFrame::hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}
