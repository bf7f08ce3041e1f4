/*
 * Checks a reply field by field, each check only after the ones it depends on, and returns the
 * first problem it finds as translated text. The readers that follow take bytes at fixed offsets,
 * so they expect a reply that statusProblem has already passed. The header and the checksum come
 * from CommandBuilder, so a reply is held to the same frame rules that are used to send.
 */
#include "DeviceReply.h"

#include "CommandBuilder.h"
#include "NetCardReply.h"

#include <QCoreApplication>

namespace {

constexpr int HeaderSize = 2;
constexpr int LengthOffset = 2;
constexpr int GroupOffset = 3;
constexpr int FunctionOffset = 4;
// The length byte counts from the group on, so a frame is that byte plus 4: a 12-byte model reply
// carries 8.
constexpr int FrameOverhead = 4; // header, length byte, checksum
constexpr int ModelOffset = 6;
constexpr int ColumnGapOffset = 7;
constexpr int RowGapOffset = 8;
constexpr int MaskHighOffset = 9;
constexpr int MaskLowOffset = 10;
constexpr int RoutesOffset = 5;
constexpr int HalfByte = 16;

quint8 byteAt(const QByteArray &bytes, int i)
{
    return static_cast<quint8>(bytes.at(i));
}

QString hexByte(int value)
{
    // 10 gives "0A".
    return QString::number(value, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

QString tr(const char *text)
{
    return QCoreApplication::translate("DeviceReply", text);
}

} // namespace

QString DeviceReply::statusProblem(const QByteArray &reply, quint8 code, int size)
{
    if (reply.isEmpty())
        return tr("no answer");
    // The size is checked first, so every offset read after it lies inside the reply.
    if (reply.size() != size)
        return tr("%1 bytes instead of %2").arg(reply.size()).arg(size);
    // The two header bytes are taken from an empty frame, so they always match what CommandBuilder
    // writes.
    if (!reply.startsWith(CommandBuilder::frame(0, 0, QByteArray()).left(HeaderSize)))
        return tr("no frame header");
    if (byteAt(reply, LengthOffset) + FrameOverhead != size)
        return tr("length byte %1 does not fit %2 bytes").arg(byteAt(reply, LengthOffset)).arg(size);
    if (byteAt(reply, GroupOffset) != CommandBuilder::SpliceGroup || byteAt(reply, FunctionOffset) != code)
        return tr("answers %1 %2, not the query %3")
            .arg(hexByte(byteAt(reply, GroupOffset)), hexByte(byteAt(reply, FunctionOffset)), hexByte(code));
    // The checksum covers every byte but the last, which holds it.
    if (CommandBuilder::checksum(reply.left(size - 1)) != byteAt(reply, size - 1))
        return tr("wrong checksum");
    return QString();
}

QString DeviceReply::cardProblem(const QString &text)
{
    if (text.isEmpty())
        return tr("no answer");
    NetCardReply card;
    if (!NetCardReply::fromReply(text, card))
        return tr("not \"HNW\" and %1 fields").arg(NetCardReply::FieldCount);
    return QString();
}

// Reads the layout back as spliceModelFrame packs it: 0x43 gives row 3 and column 4, and the
// column gap comes before the row gap.
matrixStatus DeviceReply::wallLayout(const QByteArray &r)
{
    matrixStatus status;
    const int model = byteAt(r, ModelOffset);
    status.row = model % HalfByte;
    status.column = model / HalfByte;
    status.rowGap = byteAt(r, RowGapOffset);
    status.columnGap = byteAt(r, ColumnGapOffset);
    return status;
}

// Byte 9 holds the mask's high byte and byte 10 the low one, so 00 04 means display address 3 is
// turned.
int DeviceReply::turnMask(const QByteArray &r)
{
    return byteAt(r, MaskHighOffset) * 256 + byteAt(r, MaskLowOffset);
}

// The even output takes the low nibble: 0x52 puts input 2 on output 0 and input 5 on output 1.
QMap<int, int> DeviceReply::routeTable(const QByteArray &r)
{
    QMap<int, int> table;
    for (int i = 0; i < CommandBuilder::OutputCount / 2; ++i) {
        const int b = byteAt(r, RoutesOffset + i);
        table[2 * i] = b % HalfByte;
        table[2 * i + 1] = b / HalfByte;
    }
    return table;
}
