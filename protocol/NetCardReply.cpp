/*
 * Splits a reply after its mark into comma fields and fills card from the first five; a missing
 * mark or fewer than five fields returns false before card is touched, and empty fields count.
 */
#include "NetCardReply.h"

#include <QStringList>

namespace {

const QString ReplyMark = QStringLiteral("HNW");

} // namespace

bool NetCardReply::fromReply(const QString &reply, NetCardReply &card)
{
    if (!reply.startsWith(ReplyMark))
        return false;
    const QStringList fields = reply.mid(ReplyMark.size()).split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (fields.size() < FieldCount)
        return false;
    card.ip = fields.at(0);
    card.port = fields.at(1);
    card.subnet = fields.at(2);
    card.gateway = fields.at(3);
    card.mac = fields.at(4);
    return true;
}
