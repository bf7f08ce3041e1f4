/*
 * Fills the placeholders of matrixctl's help texts with numbers and names taken from DeviceFacts,
 * LinkOptions and AuditLog, and spells out two of those lists. In filled, %n stands for
 * values[n-1], and the header lists what each number means. CtlHelp passes its texts through
 * filled after tr.
 */
#include "CtlFacts.h"

#include "settings/DeviceFacts.h"
#include "protocol/LinkOptions.h"
#include "service/AuditLog.h"

#include <QStringList>

#include <iterator>

QString CtlFacts::baudRates(const QString &separator)
{
    return LinkOptions::baudRates(separator);
}

QString CtlFacts::hdmiSignals(const QString &separator)
{
    QStringList names;
    // For a signal count of N this gives hdmi1 to hdmiN in order; a count of 0 gives an empty
    // string.
    for (int n = 1; n <= DeviceFacts::WallHdmiCount; ++n)
        names << QStringLiteral("hdmi%1").arg(n);
    return names.join(separator);
}

QString CtlFacts::filled(const QString &text)
{
    // Each entry's position is its placeholder number minus one, so a new fact must go at the end
    // to keep the existing placeholders' meanings.
    const QString values[] = {
        QString::number(DeviceFacts::InputCount),
        QString::number(DeviceFacts::OutputCount),
        QString::number(DeviceFacts::OneByOneCount),
        QString::number(DeviceFacts::OneByOneCount + 1),
        QString::number(DeviceFacts::WallSideMax),
        QString::number(DeviceFacts::WallSideMax + 1),
        QString::number(DeviceFacts::GapMax),
        QString::number(DeviceFacts::AddressCount),
        QString::number(DeviceFacts::AudioCount),
        QString::number(DeviceFacts::WallHdmiCount),
        hdmiSignals(QStringLiteral("|")),
        baudRates(QStringLiteral("|")),
        QString::fromLatin1(DeviceFacts::DefaultBaud),
        QString::fromLatin1(DeviceFacts::DefaultNetPort),
        QString::number(AuditLog::MaxRead),
    };
    QString result = text;
    // The highest first, so that %1 never takes the start of %10.
    for (int n = int(std::size(values)); n >= 1; --n)
        result.replace(QStringLiteral("%%1").arg(n), values[n - 1]);
    return result;
}
