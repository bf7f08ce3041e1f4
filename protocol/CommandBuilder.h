#pragma once

#include "settings/DeviceFacts.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// Formats the device's text commands and binary frames; it never sends.
// Frame layout: C5 3A, length (bytes from the group up to the checksum), group, function, data,
// and an 8-bit additive checksum over every preceding byte.
class CommandBuilder
{
public:
    enum Group : quint8 { SpliceGroup = 0x10, MatrixGroup = 0x12, ResolutionGroup = 0x13 };
    enum StatusQuery : quint8 { ModelQuery = 0x81, RouteQuery = 0x82, ExtraQuery = 0x83 };
    static constexpr int OutputCount = DeviceFacts::OutputCount;

    QString netCardSetCommand(const QString &setting) const;
    QString netCardQueryCommand() const;
    QString netCardResetCommand() const;

    QByteArray spliceSelectFrame() const;
    QByteArray inputSignalFrame(int hdmi) const;
    QByteArray dpSignalFrame() const;
    QByteArray spliceModelFrame(int row, int column, int rowGap, int columnGap) const;
    QByteArray spliceAddressFrame(bool turn, int physical, int software, int &turnMask) const;
    QByteArray addressDisplayFrame(bool open) const;
    QByteArray statusQueryFrame(int code) const;
    QByteArray matrixSelectFrame() const;
    QByteArray routeTableFrame(const QMap<int, int> &table) const;
    QByteArray audioFrame(int value) const;
    QByteArray resolutionFrame(int index) const;

    // Low 8 bits of the sum of all bytes.
    static quint8 checksum(const QByteArray &bytes);
    // Header, length, group, function and data, closed by the checksum.
    static QByteArray frame(quint8 group, quint8 function, const QByteArray &data);
};
