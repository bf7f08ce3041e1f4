#include "PortName.h"

#include <QCoreApplication>
#include <QVector>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PortName", text);
}

} // namespace

QString PortName::refusal(const QString &name)
{
    const QVector<uint> codePoints = name.toUcs4();
    if (codePoints.size() > MaxLength)
        return tr("a name holds at most %1 characters").arg(MaxLength);
    for (const uint c : codePoints) {
        if (isForbidden(c))
            return tr("a name may not hold the control character U+%1")
                .arg(QString::number(c, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return QString();
}

// Controls, the explicit direction marks, embeddings, overrides and isolates, and lone surrogates
// (toUcs4 passes an unpaired half through as it is).
bool PortName::isForbidden(uint c)
{
    if (QChar::category(c) == QChar::Other_Control || QChar::isSurrogate(c))
        return true;
    return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}
