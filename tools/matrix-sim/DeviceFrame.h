#pragma once

#include <QByteArray>
#include <QString>

// The device's side of the frame layout: C5 3A, length (bytes from the group up to the checksum),
// group, function, data, and an 8-bit additive checksum over every preceding byte.
// Written apart from the panel's command builder on purpose: the simulator is the other end of the
// contract, and tests that play one against the other only catch faults if the two are separate.
class DeviceFrame
{
public:
    static constexpr char HeaderFirst = '\xC5';
    static constexpr char HeaderSecond = '\x3A';
    static constexpr int HeaderSize = 2;
    static constexpr int LengthOffset = 2;
    static constexpr int GroupOffset = 3;
    static constexpr int FunctionOffset = 4;
    static constexpr int DataOffset = 5;
    // Bytes a frame has beside its length count: header, length byte and checksum.
    static constexpr int Overhead = 4;

    static QByteArray header();
    static quint8 checksum(const QByteArray &bytes, int count);
    static QByteArray build(quint8 group, quint8 function, const QByteArray &data);
    // Total size of a frame whose length byte is length.
    static int sizeFor(int length) { return length + Overhead; }

    static quint8 group(const QByteArray &frame) { return byteAt(frame, GroupOffset); }
    static quint8 function(const QByteArray &frame) { return byteAt(frame, FunctionOffset); }
    // The data bytes of a whole frame (between the function byte and the checksum).
    static QByteArray data(const QByteArray &frame);
    static quint8 byteAt(const QByteArray &bytes, int index) { return static_cast<quint8>(bytes.at(index)); }

    // Upper-case hexadecimal pairs separated by blanks, as the panel's console shows them.
    static QString hex(const QByteArray &bytes);
};
