/*
 * Builds each binary frame by packing its data bytes and handing them to frame, which adds the
 * header, the length, the group, the function and the checksum. The network card commands are
 * plain text and take no frame. Every data value passes through byteOf, so anything above 255
 * keeps only its low 8 bits instead of failing.
 */
#include "CommandBuilder.h"

namespace {

constexpr quint8 HeaderFirst = 0xC5;
constexpr quint8 HeaderSecond = 0x3A;

// Function numbers of the splice group.
constexpr quint8 SpliceSelectFunction = 0x00;
constexpr quint8 InputSignalFunction = 0x01;
constexpr quint8 SpliceModelFunction = 0x02;
constexpr quint8 SpliceAddressFunction = 0x04;
constexpr quint8 AddressDisplayFunction = 0x05;
// Function numbers of the matrix group.
constexpr quint8 MatrixSelectFunction = 0x00;
constexpr quint8 RouteTableFunction = 0x01;
constexpr quint8 AudioFunction = 0x80;
// Shares the number 0x00 with the select functions; it is told apart only by going with
// ResolutionGroup.
constexpr quint8 ResolutionFunction = 0x00;

constexpr quint8 DpSignalCode = 0x05;

// 300 becomes 0x2C, and -1 becomes 0xFF.
char byteOf(int value)
{
    return static_cast<char>(value & 0xFF);
}

QByteArray oneByte(int value)
{
    return QByteArray(1, byteOf(value));
}

} // namespace

QString CommandBuilder::netCardSetCommand(const QString &setting) const
{
    return QStringLiteral("HWS%1").arg(setting);
}

QString CommandBuilder::netCardQueryCommand() const
{
    return QStringLiteral("HWC");
}

QString CommandBuilder::netCardResetCommand() const
{
    return QStringLiteral("HWR");
}

// The sum wraps modulo 256: C5 and 3A add up to FF, and adding 03 then gives 02.
quint8 CommandBuilder::checksum(const QByteArray &bytes)
{
    quint8 sum = 0;
    for (const char b : bytes)
        sum = static_cast<quint8>(sum + static_cast<quint8>(b));
    return sum;
}

// The length byte counts the group, the function and the data, so one data byte gives 03 and a
// 7-byte frame. The checksum is taken before it is appended, so it covers the header and
// everything after it. Matrix select comes out as C5 3A 03 12 00 00 14.
QByteArray CommandBuilder::frame(quint8 group, quint8 function, const QByteArray &data)
{
    QByteArray f;
    f.reserve(data.size() + 6);
    f.append(static_cast<char>(HeaderFirst));
    f.append(static_cast<char>(HeaderSecond));
    f.append(byteOf(data.size() + 2));
    f.append(static_cast<char>(group));
    f.append(static_cast<char>(function));
    f.append(data);
    f.append(static_cast<char>(checksum(f)));
    return f;
}

QByteArray CommandBuilder::spliceSelectFrame() const
{
    return frame(SpliceGroup, SpliceSelectFunction, oneByte(0));
}

QByteArray CommandBuilder::inputSignalFrame(int hdmi) const
{
    // The device numbers its HDMI inputs out of order: 2 is 03 and 4 is 01.
    static const quint8 codes[] = {0x00, 0x03, 0x02, 0x01};
    // A number outside 1 to 4 sends 0x00, the same code as HDMI1.
    const quint8 code = (hdmi >= 1 && hdmi <= 4) ? codes[hdmi - 1] : 0x00;
    return frame(SpliceGroup, InputSignalFunction, oneByte(code));
}

QByteArray CommandBuilder::dpSignalFrame() const
{
    return frame(SpliceGroup, InputSignalFunction, oneByte(DpSignalCode));
}

// The column goes in the high nibble and the row in the low one, so row 3 and column 4 give 0x43.
// The column gap is sent before the row gap.
QByteArray CommandBuilder::spliceModelFrame(int row, int column, int rowGap, int columnGap) const
{
    const quint8 r = static_cast<quint8>(row);
    const quint8 c = static_cast<quint8>(column);
    QByteArray data;
    data.append(byteOf(c * 16 + r));
    data.append(byteOf(columnGap));
    data.append(byteOf(rowGap));
    return frame(SpliceGroup, SpliceModelFunction, data);
}

// Sets or clears bit physical-1 in the caller's mask, which stays changed whether or not the frame
// is sent. Only the mask's low 16 bits go out, high byte first. For example, turning physical 3 on
// mask 0 makes it 4 and sends 00 04 02, then software-1.
QByteArray CommandBuilder::spliceAddressFrame(bool turn, int physical, int software, int &turnMask) const
{
    const unsigned bit = 1u << static_cast<unsigned>((physical - 1) & 31);
    if (turn)
        turnMask = static_cast<int>(static_cast<unsigned>(turnMask) | bit);
    else
        turnMask = static_cast<int>(static_cast<unsigned>(turnMask) & ~bit);
    QByteArray data;
    data.append(byteOf(turnMask / 256));
    data.append(byteOf(turnMask % 256));
    data.append(byteOf(physical - 1));
    data.append(byteOf(static_cast<quint8>(software) - 1));
    return frame(SpliceGroup, SpliceAddressFunction, data);
}

QByteArray CommandBuilder::addressDisplayFrame(bool open) const
{
    return frame(SpliceGroup, AddressDisplayFunction, oneByte(open ? 1 : 0));
}

// The query code becomes the function byte, so ModelQuery asks with function 0x81.
QByteArray CommandBuilder::statusQueryFrame(int code) const
{
    return frame(SpliceGroup, static_cast<quint8>(code), oneByte(0));
}

QByteArray CommandBuilder::matrixSelectFrame() const
{
    return frame(MatrixGroup, MatrixSelectFunction, oneByte(0));
}

// Packs two outputs per byte, the odd one in the high nibble. An output missing from the table
// reads as input 0; for example, {0:2, 1:5} gives 0x52.
QByteArray CommandBuilder::routeTableFrame(const QMap<int, int> &table) const
{
    QByteArray data;
    for (int i = 0; i < OutputCount / 2; ++i)
        data.append(byteOf(table.value(2 * i + 1) * 16 + table.value(2 * i)));
    return frame(MatrixGroup, RouteTableFunction, data);
}

QByteArray CommandBuilder::audioFrame(int value) const
{
    return frame(MatrixGroup, AudioFunction, oneByte(value));
}

QByteArray CommandBuilder::resolutionFrame(int index) const
{
    return frame(ResolutionGroup, ResolutionFunction, oneByte(index));
}
